#include "savedata/Restore.h"

#include "savedata/History.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SavePipeline.h"

namespace savedata {

WriteResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                           const BackupPolicy &backup, FileLayer &files)
{
    const std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        return Refused(msg::VersionNotASave);
    if (!version->Whole() || version->size > LargestWholeWrite)
        return Refused(msg::VersionNotASave, msg::why::TooLarge);
    // Every byte written comes from the copy just read.
    WriteResult written = WriteWholeSave(files, savePath, version->bytes, backup);
    written.backupOrigin = BackupOrigin::BeforeRestore;
    if (written)
        written.message = msg::Restored;
    return written;
}

} // namespace savedata
