#pragma once
// The invented saves of make_demo_saves: every warlord and stronghold named, most in a house.

#include "tests/support/TempFolder.h"

#include <cstddef>

namespace testing_support {

// Save number s (1, 2, 3 in the demo prefix).
Bytes DemoSave(std::size_t s);

} // namespace testing_support
