#pragma once
// Random edit sequences for the property test.

#include "tests/model/SaveModel.h"

#include <random>
#include <vector>

namespace property {

std::vector<save_model::Step> RandomSteps(std::mt19937_64 &random);

} // namespace property
