/*
 * Finds a save's backups again from their file names and reads one version's bytes for comparing.
 * The listing takes the names BackupsOf matches by prefix, turns the fixed-width stamp at the end
 * of each into a UTC time, and drops entries whose stamp, type or size does not hold up. Reading
 * goes through the file layer and stops at a cap, while the full size is still reported.
 */
#include "savedata/History.h"

#include "savedata/Backup.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// Succeeds only when all count characters are used up. There is no bounds check, so the caller
// must know that text reaches from + count.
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
    // Checked before any number is read, so that the fixed offsets below land on digits;
    // from_chars alone would also take a minus sign.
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
    // tm counts years from 1900 and months from 0: December 2026 is stored as 126 and 11.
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
    // Must equal the length of Shape, or ParseStamp refuses every name.
    static constexpr std::size_t StampLength = 30; // "20261220T041500.123456Z.00.bak"
    const std::vector<fs::path> copies = BackupsOf(savePath, BackupPolicy{folder});
    std::vector<BackupVersion> versions;
    // Oldest first by name, which sorts by time and counter.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        const std::string name = copy->filename().string();
        if (name.size() < StampLength)
            continue;
        // Cut from the end, since the save's own name in front varies in length.
        const auto made = ParseStamp(std::string_view(name).substr(name.size() - StampLength));
        std::error_code error;
        // A link could lead anywhere.
        if (!made || fs::is_symlink(fs::symlink_status(*copy, error)))
            continue;
        // A copy removed since the folder was read fails here and is left out.
        const std::uintmax_t size = fs::file_size(*copy, error);
        if (!error)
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
    // A 20 MiB file gives 16 MiB of bytes with size still 20 MiB, so Whole() is false.
    version.bytes.resize(static_cast<std::size_t>(std::min(version.size, LargestCompared)));
    if (!file.ReadAt(0, version.bytes))
        return std::nullopt;
    return version;
}

} // namespace savedata
