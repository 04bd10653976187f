#include "savedata/History.h"

#include "savedata/Backup.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SaveCheck.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

namespace {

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

std::optional<std::chrono::system_clock::time_point> BackupMadeAt(const fs::path &copy)
{
    static constexpr std::size_t StampLength = 30; // "20261220T041500.123456Z.00.bak"
    const std::string name = copy.filename().string();
    if (name.size() < StampLength)
        return std::nullopt;
    return ParseStamp(std::string_view(name).substr(name.size() - StampLength));
}

std::vector<BackupVersion> ListBackups(const fs::path &folder, const std::string &savePath)
{
    const std::vector<fs::path> copies = BackupsOf(savePath, BackupPolicy{folder});
    std::vector<BackupVersion> versions;
    // Oldest first by name, which sorts by time and counter.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        const auto made = BackupMadeAt(*copy);
        std::error_code error;
        // A link could lead anywhere.
        if (!made || fs::is_symlink(fs::symlink_status(*copy, error)))
            continue;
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
    version.bytes.resize(static_cast<std::size_t>(std::min(version.size, LargestCompared)));
    if (!file.ReadAt(0, version.bytes))
        return std::nullopt;
    return version;
}

CopyCheck CheckCopy(const std::optional<VersionBytes> &copy, const FileDigest *indexed)
{
    if (!copy)
        return CopyCheck::Gone;
    if (copy->size < MinimumFileSize)
        return CopyCheck::TooShort;
    if (!copy->Whole())
        return CopyCheck::TooLarge;
    if (indexed)
        return DigestOf(copy->bytes) == *indexed ? CopyCheck::Sound : CopyCheck::Damaged;
    // Without a hash, only what the editor asks of any file it loads.
    return CheckSave(copy->bytes) ? CopyCheck::Unchecked : CopyCheck::NotASave;
}

std::string_view CheckMark(CopyCheck check)
{
    switch (check) {
    case CopyCheck::Sound:
        return msg::mark::Sound;
    case CopyCheck::Unchecked:
        return msg::mark::Unchecked;
    case CopyCheck::Gone:
        return msg::mark::Gone;
    case CopyCheck::TooShort:
        return msg::mark::TooShort;
    case CopyCheck::TooLarge:
        return msg::mark::TooLarge;
    case CopyCheck::NotASave:
        return msg::mark::NotASave;
    case CopyCheck::Damaged:
        break;
    }
    return msg::mark::Damaged;
}

std::string_view CheckReason(CopyCheck check)
{
    switch (check) {
    case CopyCheck::Sound:
    case CopyCheck::Unchecked:
        return {};
    case CopyCheck::Gone:
        return msg::why::CopyGone;
    case CopyCheck::TooShort:
        return msg::why::CopyTooShort;
    case CopyCheck::TooLarge:
        return msg::why::TooLarge;
    case CopyCheck::NotASave:
        return msg::why::CopyNotASave;
    case CopyCheck::Damaged:
        break;
    }
    return msg::why::CopyDamaged;
}

FileDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    Sha256 sum;
    sum.Update(bytes);
    return sum.Finish();
}

} // namespace savedata
