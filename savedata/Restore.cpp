#include "Restore.h"

#include "History.h"
#include "Layout.h"
#include "Messages.h"
#include "SaveFile.h"

#include <chrono>
#include <limits>
#include <unistd.h>
#include <vector>

namespace savedata {

RestoreResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                             const BackupPolicy &backup, FileLayer &files)
{
    const std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || !version->Whole() || version->size < MinimumFileSize)
        return {false, msg::VersionNotASave};
    std::error_code error;
    if (!std::filesystem::is_regular_file(savePath, error))
        return {false, msg::OpenFailed};
    SaveFile file(files, savePath);
    if (!file.IsOpen())
        return {false, msg::OpenFailed};
    file.LooksLikeSave(); // the size, for the copy: a damaged, short file is put back too
    BackupPolicy keepAll = backup;
    keepAll.keep = std::numeric_limits<std::size_t>::max();
    if (!MakeBackup(file, savePath, keepAll, std::chrono::system_clock::now()))
        return {false, msg::BackupFailed};
    std::vector<std::uint8_t> readBack(version->bytes.size());
    if (!file.WriteAt(0, version->bytes) ||
        ::truncate(savePath.c_str(), static_cast<off_t>(version->size)) != 0 || !file.Sync() ||
        !file.ReadAt(0, readBack) || readBack != version->bytes || !file.Close())
        return {false, msg::RestoreFailed};
    return {true, msg::Restored};
}

} // namespace savedata
