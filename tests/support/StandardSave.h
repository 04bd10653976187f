#pragma once
// The save most window tests load, with a record for each case a roster or dialog must get
// right; StandardSave.cpp says which record stands for what.

#include "tests/support/SaveBuilder.h"

namespace testing_support {

SaveBuilder StandardSave();

} // namespace testing_support
