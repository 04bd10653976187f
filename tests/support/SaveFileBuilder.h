#pragma once
// The old names of SaveBuilder.h and TempFolder.h, for the tests not yet moved to them.

#include "SaveBuilder.h"

namespace testing_support {

using SaveFileBuilder = SaveBuilder;
using ScratchDir = TempFolder;

} // namespace testing_support
