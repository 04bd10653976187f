#include "savedata/History.h"

#include "savedata/Backup.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

std::vector<BackupVersion> ListBackups(const fs::path &folder, const std::string &savePath)
{
    const std::vector<fs::path> copies = BackupsOf(savePath, BackupPolicy{folder});
    std::vector<BackupVersion> versions;
    // Oldest first by name, which sorts by time and counter.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        const auto made = CopyMadeAt(copy->filename().string());
        std::error_code error;
        const std::uintmax_t size = fs::file_size(*copy, error);
        if (made && !error)
            versions.push_back({*copy, *made, size});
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
