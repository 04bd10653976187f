#include "History.h"

#include "SaveFile.h"
#include "Sha256.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// The start of every backup name of this save: its file name and a tag of its folder.
std::string BackupNamePrefix(const std::string &savePath)
{
    std::error_code ignored;
    const std::string absolute = fs::absolute(savePath, ignored).lexically_normal().string();
    Sha256 sum;
    sum.Update({reinterpret_cast<const std::uint8_t *>(absolute.data()), absolute.size()});
    const FileDigest digest = sum.Finish();
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string prefix = fs::path(savePath).filename().string() + ".";
    for (std::size_t i = 0; i < 4; ++i) {
        prefix += digits[digest[i] >> 4];
        prefix += digits[digest[i] & 15];
    }
    return prefix + ".";
}

bool Digits(std::string_view text, std::size_t from, std::size_t count, int &value)
{
    const char *first = text.data() + from;
    const auto [end, error] = std::from_chars(first, first + count, value);
    return error == std::errc{} && end == first + count && value >= 0;
}

// "20261220T041500.123456Z.00.bak": the time a copy was made, in UTC, and its counter.
std::optional<std::chrono::system_clock::time_point> ParseStamp(std::string_view stamp)
{
    static constexpr std::string_view Shape = "ddddddddTdddddd.ddddddZ.dd.bak";
    if (stamp.size() != Shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char want = Shape[i];
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        if (want == 'd' ? !digit : stamp[i] != want)
            return std::nullopt;
    }
    std::tm utc{};
    int micros = 0;
    if (!Digits(stamp, 0, 4, utc.tm_year) || !Digits(stamp, 4, 2, utc.tm_mon) ||
        !Digits(stamp, 6, 2, utc.tm_mday) || !Digits(stamp, 9, 2, utc.tm_hour) ||
        !Digits(stamp, 11, 2, utc.tm_min) || !Digits(stamp, 13, 2, utc.tm_sec) ||
        !Digits(stamp, 16, 6, micros))
        return std::nullopt;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::time_t seconds = timegm(&utc);
    if (seconds == static_cast<std::time_t>(-1))
        return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::microseconds(micros);
}

} // namespace

std::vector<BackupVersion> ListBackups(const fs::path &folder, const std::string &savePath)
{
    const std::string prefix = BackupNamePrefix(savePath);
    std::vector<std::pair<std::string, BackupVersion>> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        const auto made = ParseStamp(std::string_view(name).substr(prefix.size()));
        // A link could lead anywhere, a FIFO would hang the comparison.
        if (!made || !entry.is_regular_file(error) || entry.is_symlink(error))
            continue;
        const std::uintmax_t size = entry.file_size(error);
        if (error)
            continue;
        found.push_back({name, {entry.path(), *made, size}});
    }
    // Names sort by time and counter, as the copies were made.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<BackupVersion> versions;
    versions.reserve(found.size());
    for (auto &[name, version] : found)
        versions.push_back(std::move(version));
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
