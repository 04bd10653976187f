#pragma once
// Both rosters checked against the model's picture of the work areas.

#include "savedata/SaveImage.h"
#include "tests/model/SaveModel.h"

#include <span>

namespace fuzzing {

// Both rosters for the given codes: each lists exactly the records of its code, once, in
// record order, with their names and scaled values.
void CheckRosters(const savedata::SaveImage &image, const save_model::WorkAreas &model,
                  std::span<const int> codes);

} // namespace fuzzing
