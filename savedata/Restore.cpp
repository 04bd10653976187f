#include "savedata/Restore.h"

#include "savedata/History.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SavePipeline.h"
#include "savedata/UnfinishedSave.h"

namespace savedata {

WriteResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                           const BackupPolicy &backup, FileLayer &files)
{
    const std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        return Refused(msg::VersionNotASave);
    if (!version->Whole() || version->size > LargestWholeWrite)
        return Refused(msg::VersionNotASave, msg::why::TooLarge);
    // Every byte written comes from the copy just read. Over a save left unfinished, the
    // state before that save stays the one a stopped restore offers back.
    const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, savePath, backup);
    WriteResult written =
        WriteWholeSave(files, savePath, version->bytes, backup, open ? &open->record : nullptr);
    written.backupOrigin = BackupOrigin::BeforeRestore;
    if (written)
        written.message = msg::Restored;
    return written;
}

} // namespace savedata
