/*
 * Keeps a record on disk of a save in progress, so that an interrupted one can be found later.
 * Take or TakeKey locks a file named by the save's key, and the JournalEntry they return writes,
 * reads or clears the record under that lock until it is destroyed. EncodeRecord and DecodeRecord
 * turn a record into bytes ending in a SHA-256 digest and back. RecordedSaves and SweepLeftovers
 * go through the folder by file name, for records and for leftover temporary files.
 */
#include "savedata/Journal.h"

#include "savedata/DurableFile.h"
#include "savedata/LittleEndian.h"
#include "savedata/SaveFile.h"
#include "savedata/Sha256.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// DecodeRecord refuses bytes that begin with any other text, so a record of a different layout
// needs a different text here.
constexpr std::string_view Magic = "zomar-editor journal 2\n";
constexpr std::string_view RecordSuffix = ".record";
constexpr std::string_view TemporarySuffix = ".record.tmp";
constexpr std::size_t KeyLength = 16;

void PutNumber(std::vector<std::uint8_t> &out, std::uint64_t value)
{
    AppendLittleEndian(out, value);
}

// The length goes first, as 64 bits: two bytes of content take ten bytes in the record.
// Reader::Bytes relies on this form.
void PutBytes(std::vector<std::uint8_t> &out, std::span<const std::uint8_t> bytes)
{
    PutNumber(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> AsBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

FileDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    Sha256 sum;
    sum.Update(bytes);
    return sum.Finish();
}

// Reads a record front to back; any field that runs past the end spoils it.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Number(std::uint64_t &value)
    {
        if (bytes_.size() < 8)
            return false;
        // Reading also drops the bytes from the front of bytes_, so fields must be read in the
        // order EncodeRecord wrote them.
        value = ReadLE64(bytes_);
        bytes_ = bytes_.subspan(8);
        return true;
    }
    // Gives a view into the input, not a copy; it is valid only as long as the record's bytes are.
    // The size is checked at 64 bits, before it is narrowed to std::size_t.
    bool Bytes(std::span<const std::uint8_t> &out)
    {
        std::uint64_t size = 0;
        if (!Number(size) || size > bytes_.size())
            return false;
        out = bytes_.first(static_cast<std::size_t>(size));
        bytes_ = bytes_.subspan(static_cast<std::size_t>(size));
        return true;
    }
    bool Text(std::string &out)
    {
        std::span<const std::uint8_t> bytes;
        if (!Bytes(bytes))
            return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    bool Digest(FileDigest &digest)
    {
        if (bytes_.size() < digest.size())
            return false;
        std::copy_n(bytes_.begin(), digest.size(), digest.begin());
        bytes_ = bytes_.subspan(digest.size());
        return true;
    }
    bool AtEnd() const { return bytes_.empty(); }

private:
    std::span<const std::uint8_t> bytes_;
};

// The first 8 digest bytes give 16 hex digits, which must agree with KeyLength; 0x3f becomes "3f".
// The key depends on the exact path text, hence the need for the real path.
std::string KeyOf(const std::string &realSavePath)
{
    const FileDigest digest = DigestOf(AsBytes(realSavePath));
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < 8; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// "<16 hex digits><suffix>": the key, or empty for any other name.
std::string KeyIn(std::string_view name, std::string_view suffix)
{
    // The exact length keeps the two suffixes apart: a record's name has 16 + 7 = 23 characters, a
    // temporary one's 16 + 11 = 27. Capital hex digits are refused, as KeyOf does not produce
    // them.
    if (name.size() != KeyLength + suffix.size() || !name.ends_with(suffix))
        return {};
    const std::string_view key = name.substr(0, KeyLength);
    const bool hex = std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    return hex ? std::string(key) : std::string();
}

} // namespace

std::string JournalKey(const std::string &realSavePath)
{
    return KeyOf(realSavePath);
}

fs::path JournalFolder(const BackupPolicy &policy)
{
    // A backup folder /state/backups gives /state/journal; without a backup folder the path is
    // empty.
    return policy.folder.empty() ? fs::path() : policy.folder.parent_path() / "journal";
}

std::vector<std::uint8_t> EncodeRecord(const JournalRecord &record)
{
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutBytes(out, AsBytes(record.savePath));
    PutBytes(out, AsBytes(record.backupPath));
    out.insert(out.end(), record.backupDigest.begin(), record.backupDigest.end());
    PutNumber(out, record.oldSize);
    PutNumber(out, record.newSize);
    PutNumber(out, record.regions.size());
    for (const WrittenRegion &region : record.regions) {
        PutNumber(out, region.offset);
        PutBytes(out, region.bytes);
    }
    // Covers everything before it, the opening text included, so it has to be computed last.
    const FileDigest digest = DigestOf(out);
    out.insert(out.end(), digest.begin(), digest.end());
    return out;
}

std::optional<JournalRecord> DecodeRecord(std::span<const std::uint8_t> bytes)
{
    const std::size_t digestSize = FileDigest().size();
    // Makes sure that both comparisons below stay inside the bytes.
    if (bytes.size() < Magic.size() + digestSize)
        return std::nullopt;
    const auto body = bytes.first(bytes.size() - digestSize);
    const FileDigest digest = DigestOf(body);
    if (!std::equal(digest.begin(), digest.end(), bytes.end() - digestSize) ||
        !std::equal(Magic.begin(), Magic.end(), body.begin()))
        return std::nullopt;
    Reader reader(body.subspan(Magic.size()));
    JournalRecord record;
    std::uint64_t count = 0;
    if (!reader.Text(record.savePath) || !reader.Text(record.backupPath) ||
        !reader.Digest(record.backupDigest) || !reader.Number(record.oldSize) ||
        !reader.Number(record.newSize) || !reader.Number(count))
        return std::nullopt;
    // The count is not used to reserve memory: a count larger than the record holds simply ends at
    // the first region that cannot be read.
    for (std::uint64_t i = 0; i < count; ++i) {
        WrittenRegion region;
        std::span<const std::uint8_t> written;
        if (!reader.Number(region.offset) || !reader.Bytes(written))
            return std::nullopt;
        region.bytes.assign(written.begin(), written.end());
        record.regions.push_back(std::move(region));
    }
    // Bytes left over after the last region spoil the record, even when the digest matches.
    if (!reader.AtEnd())
        return std::nullopt;
    return record;
}

// Takes over a descriptor that is already locked. The FileLayer is only pointed to and must
// outlive the entry.
JournalEntry::JournalEntry(FileLayer &files, fs::path folder, std::string key, int lockFd)
    : files_(&files), folder_(std::move(folder)), key_(std::move(key)), lockFd_(lockFd)
{}

JournalEntry &JournalEntry::operator=(JournalEntry &&other) noexcept
{
    // Swapping hands this entry's former lock to other, which releases it when it is destroyed.
    std::swap(files_, other.files_);
    std::swap(folder_, other.folder_);
    std::swap(key_, other.key_);
    std::swap(lockFd_, other.lockFd_);
    return *this;
}

JournalEntry::JournalEntry(JournalEntry &&other) noexcept
    : files_(other.files_), folder_(std::move(other.folder_)), key_(std::move(other.key_)),
      lockFd_(other.lockFd_)
{
    // Without this, both destructors would close the same descriptor.
    other.lockFd_ = -1;
}

JournalEntry::~JournalEntry()
{
    // Closes the descriptor but leaves the lock file in place. Were it removed, another editor
    // could create and lock a new file of that name while the old one is still locked.
    if (lockFd_ >= 0)
        files_->Close(lockFd_);
}

fs::path JournalEntry::Path(std::string_view suffix) const
{
    return folder_ / (key_ + std::string(suffix));
}

std::optional<JournalEntry> JournalEntry::Take(FileLayer &files, const fs::path &folder,
                                               const std::string &realSavePath)
{
    // The folder must exist before TakeKey can create the lock file in it.
    if (!MakeFolders(files, folder.string()))
        return std::nullopt;
    return TakeKey(files, folder, KeyOf(realSavePath));
}

std::optional<JournalEntry> JournalEntry::TakeKey(FileLayer &files, const fs::path &folder,
                                                  const std::string &key)
{
    const fs::path lock = folder / (key + ".lock");
    int fd = files.Create(lock.c_str());
    // A lock file left from an earlier run is normal and is opened again; O_NOFOLLOW makes that
    // fail if the name is a symbolic link.
    if (fd < 0 && errno == EEXIST)
        fd = files.Open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    if (files.Lock(fd) != 0) {
        // Close may change errno, and the caller needs the reason the lock failed.
        const int reason = errno;
        files.Close(fd);
        errno = reason;
        return std::nullopt;
    }
    return JournalEntry(files, folder, key, fd);
}

bool JournalEntry::Write(const JournalRecord &record)
{
    const std::vector<std::uint8_t> bytes = EncodeRecord(record);
    // Refused before anything is written: Read would not accept a larger record, and RecordedSaves
    // would remove it.
    if (bytes.size() > LargestRecord) {
        errno = EFBIG;
        return false;
    }
    // A stopped earlier run's temporary record goes first: we hold the lock.
    return WriteDurably(*files_, Path(TemporarySuffix), Path(RecordSuffix), bytes);
}

bool JournalEntry::Clear()
{
    // A record that is already gone counts as cleared. The folder is synced even then, so that the
    // removal lasts through a crash.
    if (files_->Remove(Path(RecordSuffix).c_str()) != 0 && errno != ENOENT)
        return false;
    return files_->SyncFolder(folder_.c_str()) == 0;
}

std::optional<JournalRecord> JournalEntry::Read()
{
    const auto bytes = ReadWholeFile(*files_, Path(RecordSuffix).string(), LargestRecord);
    return bytes ? DecodeRecord(*bytes) : std::nullopt;
}

std::vector<JournalEntry::Recorded> JournalEntry::RecordedSaves(FileLayer &files,
                                                                const fs::path &folder)
{
    std::vector<Recorded> saves;
    std::vector<std::string> names;
    files.ListFolder(folder.c_str(), names); // what could be listed
    for (const std::string &name : names) {
        const std::string key = KeyIn(name, RecordSuffix);
        if (key.empty())
            continue;
        const fs::path path = folder / name;
        // Reset so that an EFBIG from an earlier call is not taken for this file's.
        errno = 0;
        const auto bytes = ReadWholeFile(files, path.string(), LargestRecord);
        if (!bytes && errno == EFBIG) { // not read: junk that would stall every start
            // Removed only if the lock can be had; otherwise the record stays for a later run.
            if (auto entry = TakeKey(files, folder, key))
                entry->Clear();
            continue;
        }
        // Damaged or unreadable records are skipped but not removed. Reading takes no lock, so a
        // listed record may belong to a save another editor is still making; TakeKey with its key
        // fails while that editor holds the lock.
        if (const auto record = bytes ? DecodeRecord(*bytes) : std::nullopt)
            saves.push_back({key, *record});
    }
    return saves;
}

void JournalEntry::SweepLeftovers(FileLayer &files, const fs::path &folder)
{
    std::vector<std::string> names;
    files.ListFolder(folder.c_str(), names);
    for (const std::string &name : names) {
        const std::string key = KeyIn(name, TemporarySuffix);
        if (key.empty())
            continue;
        // Holding the lock shows that no other editor is writing this temporary file. The entry
        // ends with the if, so one lock is held at a time.
        if (auto entry = TakeKey(files, folder, key))
            files.Remove(entry->Path(TemporarySuffix).c_str());
    }
}

} // namespace savedata
