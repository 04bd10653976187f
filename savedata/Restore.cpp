#include "savedata/Restore.h"

#include "savedata/History.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SavePipeline.h"

namespace savedata {

RestoreResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                             const BackupPolicy &backup, FileLayer &files)
{
    const std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        return {false, msg::VersionNotASave, {}, {}, false};
    if (!version->Whole() || version->size > LargestWholeWrite)
        return {false, msg::VersionNotASave, msg::why::TooLarge, {}, false};
    // Every byte written comes from the copy just read.
    const PipelineResult written = WriteWholeSave(files, savePath, version->bytes, backup);
    if (!written)
        return {false, written.message, written.reason, written.backup, written.unfinished};
    return {true, msg::Restored, {}, written.backup, false};
}

} // namespace savedata
