#pragma once
// The invented save now comes from the test-support library; these names stay for the bench.

#include "tests/support/RealisticSave.h"

namespace bench {

using testing_support::HousesBySize;
using testing_support::LargestHouse;
using testing_support::WriteFile;

inline testing_support::Bytes MakeSyntheticSave(std::uint32_t seed = 1582)
{
    return testing_support::RealisticSave(seed);
}

} // namespace bench
