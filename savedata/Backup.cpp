#include "savedata/Backup.h"

#include "savedata/SaveGuard.h"
#include "savedata/Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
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

std::string RealSavePath(const std::string &path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    if (!error)
        return real.string();
    return fs::absolute(path, error).lexically_normal().string();
}

namespace {

constexpr std::string_view Finished = ".bak";
constexpr std::string_view Unfinished = ".tmp";

// Saves of the same name in different folders get different copies.
std::string BackupPrefix(const std::string &savePath)
{
    const std::string real = RealSavePath(savePath);
    Sha256 sum;
    sum.Update({reinterpret_cast<const std::uint8_t *>(real.data()), real.size()});
    const FileDigest digest = sum.Finish();
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < 4; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return fs::path(real).filename().string() + "." + hex + ".";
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

struct NewCopy
{
    int fd = -1;
    fs::path temporary, final;
};

NewCopy CreateExclusive(FileLayer &files, const fs::path &folder, const std::string &stem)
{
    // The counter keeps copies made within the same microsecond apart, in the order made.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = stem + "." + std::to_string(100 + attempt).substr(1);
        NewCopy copy{-1, folder / (name + std::string(Unfinished)),
                     folder / (name + std::string(Finished))};
        std::error_code error;
        if (fs::exists(copy.final, error))
            continue;
        copy.fd = files.Create(copy.temporary.c_str());
        if (copy.fd >= 0 || errno != EEXIST)
            return copy;
    }
    return {};
}

// What the copy must read, where the guard holds the whole file.
using Expected = std::optional<std::span<const std::uint8_t>>;

// Copies [from, to); runs of zeros become holes.
bool CopyRange(SaveFile &file, SaveFile &out, std::uint64_t from, std::uint64_t to,
               const Expected &expected)
{
    std::vector<std::uint8_t> chunk(
        static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, to - from)));
    while (from < to) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - from));
        const long long got = file.ReadSome(from, std::span(chunk).first(want));
        if (got <= 0)
            return false; // the file ends before the size it had: it was cut short
        const auto bytes = std::span(chunk).first(static_cast<std::size_t>(got));
        if (expected && (from + bytes.size() > expected->size() ||
                         !std::equal(bytes.begin(), bytes.end(),
                                     expected->begin() + static_cast<std::ptrdiff_t>(from))))
            return false; // the file is being written: this is not what the guard saw
        const bool zeros =
            std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
        if (!zeros && !out.WriteAt(from, bytes))
            return false;
        from += bytes.size();
    }
    return true;
}

// A stretch the file reports as a hole must be zeros in what the guard saw too: a lookup that
// misses data would otherwise give a copy of zeros.
bool HoleAgrees(const Expected &expected, std::uint64_t from, std::uint64_t to)
{
    if (!expected || from >= to)
        return true;
    return to <= expected->size() &&
           std::all_of(expected->begin() + static_cast<std::ptrdiff_t>(from),
                       expected->begin() + static_cast<std::ptrdiff_t>(to),
                       [](std::uint8_t b) { return b == 0; });
}

// Copies the whole file, reading only where it holds data, so a sparse save stays sparse and
// its holes cost nothing.
bool CopyInto(SaveFile &file, SaveFile &out, const Expected &expected)
{
    using Kind = SaveFile::DataRun::Kind;
    std::uint64_t offset = 0;
    while (offset < file.Size()) {
        const SaveFile::DataRun run = file.DataExtent(offset);
        if (run.kind == Kind::Shrunk)
            return false;
        const bool known = run.kind == Kind::Found;
        const std::uint64_t start = known ? run.start : offset;
        const std::uint64_t end = known ? run.end : file.Size();
        if (start < offset || end < start || !HoleAgrees(expected, offset, start) ||
            !CopyRange(file, out, start, end, expected))
            return false;
        if (end == start) // past the last data
            return HoleAgrees(expected, offset, file.Size()) && out.Truncate(file.Size()) &&
                   out.Sync();
        offset = end;
    }
    return out.Truncate(file.Size()) && out.Sync();
}

bool IsCopyOf(const fs::path &entry, const std::string &prefix, std::string_view suffix)
{
    const std::string name = entry.filename().string();
    return name.starts_with(prefix) && name.ends_with(suffix);
}

} // namespace

std::optional<fs::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                   const BackupPolicy &policy,
                                   std::chrono::system_clock::time_point now,
                                   const FileFingerprint *seen)
{
    if (policy.folder.empty())
        return std::nullopt;
    std::error_code error;
    fs::create_directories(policy.folder, error);
    if (error)
        return std::nullopt;

    FileLayer &files = file.Files();
    const NewCopy copy =
        CreateExclusive(files, policy.folder, BackupPrefix(savePath) + Timestamp(now));
    if (copy.fd < 0)
        return std::nullopt;
    SaveFile out(files, copy.fd);
    Expected expected;
    if (seen)
        expected = WholeContent(*seen);
    bool copied = CopyInto(file, out, expected);
    // Named only if the file still holds what was seen: a copy taken while it was rewritten
    // could mix two versions.
    if (copied && seen) {
        const std::uint64_t size = file.Size();
        std::optional<FileFingerprint> after;
        if (file.IsRegular() && file.Size() == size)
            after = FingerprintOf(file);
        copied = after && *after == *seen;
    }
    // Under its final name only once complete and on disk.
    if (!out.Close() || !copied || files.Rename(copy.temporary.c_str(), copy.final.c_str()) != 0) {
        const int reason = errno;
        files.Remove(copy.temporary.c_str());
        errno = reason;
        return std::nullopt;
    }
    if (files.SyncFolder(policy.folder.c_str()) != 0)
        return std::nullopt; // the copy exists, but a power cut could still lose its name
    return copy.final;
}

namespace {

std::vector<fs::path> BackupsWithPrefix(const std::string &prefix, const BackupPolicy &policy)
{
    std::vector<fs::path> copies;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(policy.folder, error)) {
        if (IsCopyOf(entry.path(), prefix, Finished) && entry.is_regular_file(error))
            copies.push_back(entry.path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

} // namespace

std::vector<fs::path> BackupsOf(const std::string &savePath, const BackupPolicy &policy)
{
    return BackupsWithPrefix(BackupPrefix(savePath), policy);
}

// Keeps the given copy and the newest others, by name; the kept one is left out of the count
// so that a clock set back can never make it look the oldest.
void PruneBackups(FileLayer &files, const std::string &savePath, const BackupPolicy &policy,
                  const fs::path &kept)
{
    const std::string prefix = BackupPrefix(savePath);
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(policy.folder, error)) {
        if (IsCopyOf(entry.path(), prefix, Unfinished))
            files.Remove(entry.path().c_str());
    }
    std::vector<fs::path> copies = BackupsWithPrefix(prefix, policy);
    std::erase(copies, kept);
    const std::size_t keep = policy.keep > 0 ? policy.keep - 1 : 0;
    for (std::size_t i = 0; i + keep < copies.size(); ++i)
        files.Remove(copies[i].c_str());
}

} // namespace savedata
