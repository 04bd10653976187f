#include "Backup.h"

#include "Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace savedata {

namespace fs = std::filesystem;

fs::path DefaultBackupFolder(const char *xdgStateHome, const char *home)
{
    fs::path state;
    if (xdgStateHome && fs::path(xdgStateHome).is_absolute())
        state = xdgStateHome;
    else if (home && fs::path(home).is_absolute())
        state = fs::path(home) / ".local" / "state";
    else
        return {};
    return state / "zomar-editor" / "backups";
}

namespace {

// Saves of the same name in different folders get different copies.
std::string BackupPrefix(const std::string &savePath)
{
    std::error_code ignored;
    const std::string absolute = fs::absolute(savePath, ignored).lexically_normal().string();
    Sha256 sum;
    sum.Update({reinterpret_cast<const std::uint8_t *>(absolute.data()), absolute.size()});
    const FileDigest digest = sum.Finish();
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < 4; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return fs::path(savePath).filename().string() + "." + hex + ".";
}

// UTC, fixed width, so that names sort by time.
std::string Timestamp(std::chrono::system_clock::time_point now)
{
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1'000'000);
    std::tm utc{};
    if (!gmtime_r(&seconds, &utc))
        return std::to_string(micros);
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y%m%dT%H%M%S", &utc);
    const std::string fraction = std::to_string(1'000'000 + micros % 1'000'000).substr(1);
    return std::string(text.data(), length) + "." + fraction + "Z";
}

int CreateExclusive(const fs::path &folder, const std::string &stem, fs::path &created)
{
    // The counter keeps copies made within the same microsecond apart, in the order made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string counter = std::to_string(100 + attempt).substr(1);
        created = folder / std::string(stem).append(".").append(counter).append(".bak");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAllAt(int fd, std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

// Copies [from, to); runs of zeros become holes.
bool CopyRange(SaveFile &file, int out, std::uint64_t from, std::uint64_t to)
{
    std::vector<std::uint8_t> chunk(64 * 1024);
    while (from < to) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - from));
        const long long got = file.ReadSome(from, std::span(chunk).first(want));
        if (got <= 0)
            return false;
        const auto bytes = std::span(chunk).first(static_cast<std::size_t>(got));
        const bool zeros =
            std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
        if (!zeros && !WriteAllAt(out, bytes, from))
            return false;
        from += bytes.size();
    }
    return true;
}

// Copies the whole file, reading only where it holds data, so a sparse save stays sparse and
// its holes cost nothing.
bool CopyInto(SaveFile &file, int out)
{
    std::uint64_t offset = 0;
    while (offset < file.Size()) {
        const auto extent = file.DataExtent(offset);
        const std::uint64_t start = extent ? extent->first : offset;
        const std::uint64_t end = extent ? extent->second : file.Size();
        if (start < offset || end < start || !CopyRange(file, out, start, end))
            return false;
        if (end == start) // past the last data
            break;
        offset = end;
    }
    return ::ftruncate(out, static_cast<off_t>(file.Size())) == 0 && ::fsync(out) == 0;
}

// Keeps the copy just made and the newest others, by name; the new one is left out of the
// count so that a clock set back can never make it look the oldest.
void RemoveOldest(const fs::path &folder, const std::string &prefix, const fs::path &created,
                  std::size_t keep)
{
    std::vector<fs::path> copies;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".bak") && entry.path() != created &&
            entry.is_regular_file(error))
            copies.push_back(entry.path());
    }
    keep = keep > 0 ? keep - 1 : 0;
    if (copies.size() <= keep)
        return;
    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; i + keep < copies.size(); ++i)
        fs::remove(copies[i], error);
}

} // namespace

std::optional<fs::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                   const BackupPolicy &policy,
                                   std::chrono::system_clock::time_point now)
{
    if (policy.folder.empty())
        return std::nullopt;
    std::error_code error;
    fs::create_directories(policy.folder, error);
    if (error)
        return std::nullopt;

    const std::string prefix = BackupPrefix(savePath);
    fs::path created;
    const int out = CreateExclusive(policy.folder, prefix + Timestamp(now), created);
    if (out < 0)
        return std::nullopt;
    const bool copied = CopyInto(file, out);
    if (::close(out) != 0 || !copied) {
        fs::remove(created, error);
        return std::nullopt;
    }
    RemoveOldest(policy.folder, prefix, created, policy.keep);
    return created;
}

} // namespace savedata
