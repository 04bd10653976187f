#pragma once
// "書込": copy the treasury and fleet fields into the image, then write the regions.

#include "savedata/Backup.h"
#include "savedata/RecordEdit.h"
#include "savedata/SaveImage.h"
#include "savedata/SavePipeline.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace savedata {

enum class SaveOutcome { NothingLoaded, Written, Failed };

struct SaveResult
{
    SaveOutcome outcome = SaveOutcome::NothingLoaded;
    std::string_view message; // what to show; empty when nothing was loaded
    std::string_view reason;  // why it failed, one of msg::why::
    // The copy holding the file as it was before this save; empty without one.
    std::filesystem::path backup;
    // Failed part-way: the file holds some new regions, and the backup can be put back.
    bool unfinished = false;
    // The game's version when the player chose to overwrite it, else before a 書込.
    BackupOrigin backupOrigin = BackupOrigin::BeforeSave;
    // Written, but old copies could not be listed or removed: why (one of msg::why::).
    std::string_view pruneProblem;
};

// One press of "書込", in two steps so the window can ask in between: the constructor copies
// the fields into the image (even when the write then fails, so the image always holds what
// the window shows), opens the file and looks at it; Finish writes. Before any load neither
// touches a file.
class SaveRun
{
public:
    SaveRun(SaveImage &image, const TreasuryFleetFields &fields, FileLayer &files = PosixFiles(),
            const BackupPolicy *backup = nullptr);

    // Another program has written the file since the load (a failed save of ours does not
    // count): the player decides before Finish whether to overwrite it.
    bool ChangedOutside() const;
    SaveResult Finish();

private:
    SaveImage &image_;
    std::optional<SavePipeline> pipeline_;
};

// Both steps at once, overwriting whatever the file holds.
SaveResult SaveCommand(SaveImage &image, const TreasuryFleetFields &fields,
                       FileLayer &files = PosixFiles(), const BackupPolicy *backup = nullptr);

} // namespace savedata
