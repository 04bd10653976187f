#include "savedata/History.h"

#include "savedata/Backup.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

std::vector<BackupVersion> ListBackups(const fs::path &folder, const std::string &savePath,
                                       FileLayer &files)
{
    const std::vector<fs::path> copies = BackupsOf(savePath, BackupPolicy{folder}, files);
    std::vector<BackupVersion> versions;
    // Oldest first by name, which sorts by time and counter.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        const auto made = CopyMadeAt(copy->filename().string());
        struct stat info
        {};
        if (made && files.StatPath(copy->c_str(), info) == 0 && S_ISREG(info.st_mode))
            versions.push_back({*copy, *made, static_cast<std::uint64_t>(info.st_size)});
    }
    return versions;
}

std::optional<VersionBytes> ReadVersion(const std::string &path, FileLayer &files)
{
    SaveFile file(files, path, SaveFile::Access::ReadOnly);
    if (!file.IsOpen())
        return std::nullopt;
    file.LooksLikeSave(); // only for the size: a short file is compared too
    VersionBytes version;
    version.size = file.Size();
    version.bytes.resize(static_cast<std::size_t>(std::min(version.size, LargestCompared)));
    if (!file.ReadAt(0, version.bytes))
        return std::nullopt;
    return version;
}

} // namespace savedata
