#include "savedata/Restore.h"

#include "savedata/History.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SavePipeline.h"
#include "savedata/UnfinishedSave.h"

namespace savedata {

RestoreResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                             const BackupPolicy &backup, FileLayer &files)
{
    const std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        return {false, msg::VersionNotASave, {}, {}, false};
    if (!version->Whole() || version->size > LargestWholeWrite)
        return {false, msg::VersionNotASave, msg::why::TooLarge, {}, false};
    // Every byte written comes from the copy just read. Over a save left unfinished, the
    // state before that save stays the one a stopped restore offers back.
    const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, savePath, backup);
    const PipelineResult written =
        WriteWholeSave(files, savePath, version->bytes, backup, open ? &open->record : nullptr);
    if (!written)
        return {false, written.message, written.reason, written.backup, written.unfinished};
    return {true, msg::Restored, {}, written.backup, false};
}

} // namespace savedata
