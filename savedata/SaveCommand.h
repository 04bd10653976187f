#pragma once
// "書込": copy the treasury and fleet fields into the image, then write the regions.

#include "RecordEdit.h"
#include "SaveImage.h"

#include <string_view>

namespace savedata {

enum class SaveOutcome { NothingLoaded, Written, Failed };

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::NothingLoaded;
    std::string_view message; // what to show; empty when nothing was loaded
};

// Before any load this does nothing at all. Otherwise the fields are copied even when the
// write then fails, so the image always holds what the window shows.
// With a backup policy the file is copied first, and a copy that cannot be made stops the save.
SaveResult SaveCommand(SaveImage &image, const TreasuryFleetFields &fields,
                       FileLayer &files = PosixFiles(), const BackupPolicy *backup = nullptr);

} // namespace savedata
