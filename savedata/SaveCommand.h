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
    WriteResult Finish();

private:
    SaveImage &image_;
    std::optional<SavePipeline> pipeline_;
};

// Both steps at once, overwriting whatever the file holds.
WriteResult SaveCommand(SaveImage &image, const TreasuryFleetFields &fields,
                        FileLayer &files = PosixFiles(), const BackupPolicy *backup = nullptr);

} // namespace savedata
