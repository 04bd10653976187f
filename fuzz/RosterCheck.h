#pragma once
// Both rosters checked against the model's picture of the work areas.

#include "SaveImage.h"
#include "SaveModel.h"

namespace fuzzing {

// Both rosters for all 256 codes: every record listed once, under its own code, in record
// order, with its name and scaled values.
void CheckRosters(const savedata::SaveImage &image, const save_model::WorkAreas &model);

} // namespace fuzzing
