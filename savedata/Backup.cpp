#include "savedata/Backup.h"

#include "savedata/DurableFile.h"
#include "savedata/SaveGuard.h"
#include "savedata/Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <vector>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// "/" becomes "", to which a "/name" is appended.
std::string WithoutTrailingSlashes(std::string path)
{
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string StateFolder(const char *xdgStateHome, const char *home)
{
    std::string state;
    if (xdgStateHome && xdgStateHome[0] == '/')
        state = WithoutTrailingSlashes(xdgStateHome);
    else if (home && home[0] == '/')
        state = WithoutTrailingSlashes(home) + "/.local/state";
    else
        return {};
    return state + "/zomar-editor";
}

fs::path DefaultBackupFolder(const char *xdgStateHome, const char *home)
{
    const std::string state = StateFolder(xdgStateHome, home);
    return state.empty() ? fs::path() : fs::path(state) / "backups";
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
// The time and counter after a copy's prefix, then its suffix.
constexpr std::string_view StampShape = "ddddddddTdddddd.ddddddZ.dd";

bool Digits(std::string_view text, std::size_t from, std::size_t count, int &value)
{
    const char *first = text.data() + from;
    const auto [end, error] = std::from_chars(first, first + count, value);
    return error == std::errc{} && end == first + count && value >= 0;
}

// "20261220T041500.123456Z.00": the time a copy was made, in UTC.
std::optional<std::chrono::system_clock::time_point> ParseStamp(std::string_view stamp)
{
    if (stamp.size() != StampShape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        const char want = StampShape[i];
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

std::optional<std::chrono::system_clock::time_point> CopyMadeAt(std::string_view fileName,
                                                                std::string_view suffix)
{
    const std::size_t tail = StampShape.size() + suffix.size();
    // "<save name>.<8 hex>." comes first.
    if (fileName.size() < tail + 11 || !fileName.ends_with(suffix))
        return std::nullopt;
    const std::string_view head = fileName.substr(0, fileName.size() - tail);
    const std::string_view tag = head.substr(head.size() - 10);
    if (tag[0] != '.' || tag[9] != '.' ||
        !std::all_of(tag.begin() + 1, tag.begin() + 9,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return ParseStamp(fileName.substr(head.size(), StampShape.size()));
}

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

namespace {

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
        if (KindOf(files, copy.final) != 0)
            continue;
        copy.fd = files.Create(copy.temporary.c_str());
        // Locked while it is written, so that a sweep of half-made copies passes it by.
        if (copy.fd >= 0)
            files.Lock(copy.fd);
        if (copy.fd >= 0 || errno != EEXIST)
            return copy;
    }
    return {};
}

// What the copy must read, where the guard holds the whole file.
using Expected = std::optional<std::span<const std::uint8_t>>;

// A hole's zeros, into the copy's hash.
void SumZeros(Sha256 &sum, std::uint64_t count)
{
    static const std::vector<std::uint8_t> zeros(64 * 1024);
    for (; count > 0;) {
        const auto part = static_cast<std::size_t>(std::min<std::uint64_t>(count, zeros.size()));
        sum.Update(std::span(zeros).first(part));
        count -= part;
    }
}

// Copies [from, to); runs of zeros become holes.
bool CopyRange(SaveFile &file, SaveFile &out, std::uint64_t from, std::uint64_t to,
               const Expected &expected, Sha256 &sum)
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
        sum.Update(bytes);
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
bool CopyInto(SaveFile &file, SaveFile &out, const Expected &expected, Sha256 &sum)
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
        if (start < offset || end < start || !HoleAgrees(expected, offset, start))
            return false;
        SumZeros(sum, start - offset);
        if (!CopyRange(file, out, start, end, expected, sum))
            return false;
        if (end == start) { // past the last data
            SumZeros(sum, file.Size() - offset);
            return HoleAgrees(expected, offset, file.Size()) && out.Truncate(file.Size());
        }
        offset = end;
    }
    return out.Truncate(file.Size());
}

// Only names of the exact form the editor gives its copies: anything else in the folder is
// the player's, or another program's.
// An empty prefix takes the copies of every save.
bool IsCopyOf(std::string_view name, const std::string &prefix, std::string_view suffix)
{
    return name.starts_with(prefix) && CopyMadeAt(name, suffix) &&
           (prefix.empty() || name.size() == prefix.size() + StampShape.size() + suffix.size());
}

} // namespace

std::optional<fs::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                   const BackupPolicy &policy,
                                   std::chrono::system_clock::time_point now,
                                   const FileFingerprint *seen, FileDigest *digest)
{
    if (policy.folder.empty())
        return std::nullopt;
    FileLayer &files = file.Files();
    if (!MakeFolders(files, policy.folder.string()))
        return std::nullopt;

    const NewCopy copy =
        CreateExclusive(files, policy.folder, BackupPrefix(savePath) + Timestamp(now));
    if (copy.fd < 0)
        return std::nullopt;
    DurableFile out(files, copy.fd, copy.temporary, copy.final);
    Expected expected;
    if (seen)
        expected = WholeContent(*seen);
    Sha256 sum;
    bool copied = CopyInto(file, out.File(), expected, sum);
    // Named only if the file still holds what was seen: a copy taken while it was rewritten
    // could mix two versions.
    if (copied && seen) {
        const std::uint64_t size = file.Size();
        std::optional<FileFingerprint> after;
        if (file.IsRegular() && file.Size() == size)
            after = FingerprintOf(file);
        copied = after && *after == *seen;
    }
    // Under its final name only once complete and on disk; a copy that is not goes again. A
    // failed folder fsync leaves it named, but a power cut could still lose the name.
    if (!copied || !out.Commit())
        return std::nullopt;
    if (digest)
        *digest = sum.Finish();
    return copy.final;
}

namespace {

// The save's copies by name, oldest first; nullopt, errno set, when the folder cannot be
// listed to its end.
std::optional<std::vector<std::string>> CopyNames(FileLayer &files, const fs::path &folder,
                                                  const std::string &prefix,
                                                  std::string_view suffix)
{
    std::vector<std::string> names;
    if (files.ListFolder(folder.c_str(), names) != 0)
        return std::nullopt;
    std::erase_if(names, [&](const std::string &name) {
        // A link could lead anywhere; a FIFO would hang a read.
        return !IsCopyOf(name, prefix, suffix) || KindOf(files, folder / name) != S_IFREG;
    });
    std::sort(names.begin(), names.end());
    return names;
}

// Half-made copies whose writer is gone: a copy is locked while it is written.
bool SweepUnfinished(FileLayer &files, const fs::path &folder, const std::string &prefix)
{
    const auto names = CopyNames(files, folder, prefix, Unfinished);
    if (!names)
        return false;
    bool swept = true;
    for (const std::string &name : *names) {
        const fs::path path = folder / name;
        const int fd = files.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (files.Lock(fd) == 0 && files.Remove(path.c_str()) != 0)
            swept = false;
        files.Close(fd);
    }
    return swept;
}

struct Copy
{
    std::string name;
    std::chrono::system_clock::time_point made;
    const BackupEntry *entry = nullptr; // what the index knows of it
};

// Which of the copies, newest first, retention keeps.
std::vector<bool> KeptByRetention(const std::vector<Copy> &newestFirst, const BackupPolicy &policy,
                                  const KeptCopies &kept, std::chrono::system_clock::time_point now)
{
    std::vector<bool> keep(newestFirst.size(), false);
    std::set<FileDigest> contents;
    std::size_t distinctKept = 0;
    bool gamesVersion = false, firstLoaded = false;
    for (std::size_t i = 0; i < newestFirst.size(); ++i) {
        const Copy &copy = newestFirst[i];
        const BackupEntry *entry = copy.entry;
        // A copy the index does not know counts as a content of its own.
        const bool distinct = !entry || !contents.contains(entry->digest);
        if (distinct && distinctKept < policy.keep) {
            keep[i] = true;
            ++distinctKept;
        }
        if (entry)
            contents.insert(entry->digest);
        if (now - copy.made < policy.keepYounger || copy.name == kept.justUsed.filename())
            keep[i] = true;
        if (entry && entry->pinned)
            keep[i] = true;
        if (entry && entry->origin == BackupOrigin::GamesVersion && !gamesVersion)
            keep[i] = gamesVersion = true;
        if (entry && kept.firstLoaded && entry->digest == *kept.firstLoaded && !firstLoaded)
            keep[i] = firstLoaded = true;
    }
    return keep;
}

} // namespace

std::vector<fs::path> BackupsOf(const std::string &savePath, const BackupPolicy &policy,
                                FileLayer &files)
{
    std::vector<fs::path> copies;
    const auto names = CopyNames(files, policy.folder, BackupPrefix(savePath), Finished);
    for (const std::string &name : names.value_or(std::vector<std::string>{}))
        copies.push_back(policy.folder / name);
    return copies;
}

std::optional<fs::path> CopyHolding(FileLayer &files, const std::string &savePath,
                                    const BackupPolicy &policy, const FileDigest &digest,
                                    std::uint64_t size)
{
    const auto names = CopyNames(files, policy.folder, BackupPrefix(savePath), Finished);
    if (!names)
        return std::nullopt;
    const std::vector<BackupEntry> entries = ReadBackupIndex(files, policy.folder);
    for (auto name = names->rbegin(); name != names->rend(); ++name) {
        const fs::path copy = policy.folder / *name;
        const BackupEntry *entry = FindBackupEntry(entries, *name);
        // A copy the index lost is read only when its size could hold the content.
        struct stat info
        {};
        const bool candidate = entry ? entry->digest == digest
                                     : files.StatPath(copy.c_str(), info) == 0 &&
                                           static_cast<std::uint64_t>(info.st_size) == size;
        if (candidate && DigestOfFile(files, copy) == digest)
            return copy;
    }
    return std::nullopt;
}

bool IsCopyName(std::string_view fileName, const std::string &savePath)
{
    return IsCopyOf(fileName, BackupPrefix(savePath), Finished);
}

bool SweepUnfinishedCopies(FileLayer &files, const fs::path &folder)
{
    return SweepUnfinished(files, folder, {});
}

bool PruneBackups(FileLayer &files, const std::string &savePath, const BackupPolicy &policy,
                  const KeptCopies &kept, std::chrono::system_clock::time_point now)
{
    const std::string prefix = BackupPrefix(savePath);
    bool pruned = SweepUnfinished(files, policy.folder, prefix);
    int reason = pruned ? 0 : errno;
    const auto names = CopyNames(files, policy.folder, prefix, Finished);
    if (!names)
        return false;
    const std::vector<BackupEntry> entries = ReadBackupIndex(files, policy.folder);
    std::vector<Copy> copies;
    for (auto name = names->rbegin(); name != names->rend(); ++name)
        copies.push_back({*name, *CopyMadeAt(*name), FindBackupEntry(entries, *name)});
    const std::vector<bool> keep = KeptByRetention(copies, policy, kept, now);
    std::vector<std::string> removed;
    for (std::size_t i = copies.size(); i-- > 0;) { // oldest first
        if (keep[i])
            continue;
        if (files.Remove((policy.folder / copies[i].name).c_str()) == 0) {
            removed.push_back(copies[i].name);
        } else {
            pruned = false;
            reason = errno;
        }
    }
    ForgetBackups(files, policy.folder, removed);
    errno = reason;
    return pruned;
}

} // namespace savedata
