#pragma once
// The record of a save under way, kept in the state folder beside the backups: which file,
// which copy holds its state before, and what the save writes. On disk before the first byte
// of the save changes, removed once the write has been read back.

#include "savedata/Backup.h"
#include "savedata/FileLayer.h"
#include "savedata/Regions.h"
#include "savedata/Sha256.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace savedata {

struct JournalRecord
{
    std::string savePath; // the real path
    std::string backupPath;
    FileDigest backupDigest{}; // the backup's content, checked before it is honoured
    std::uint64_t oldSize = 0, newSize = 0;
    std::vector<WrittenRegion> regions;
    bool operator==(const JournalRecord &) const = default;
};

// Beside the backups folder.
std::filesystem::path JournalFolder(const BackupPolicy &policy);

// The key a save's record and lock are named by.
std::string JournalKey(const std::string &realSavePath);

// A record larger than this is nobody's save of a real file: it is removed unread.
inline constexpr std::uint64_t LargestRecord = 64 * 1024;

std::vector<std::uint8_t> EncodeRecord(const JournalRecord &record);
// nullopt for anything that is not a whole, intact record.
std::optional<JournalRecord> DecodeRecord(std::span<const std::uint8_t> bytes);

// One save file's record, held under a lock for as long as this object lives, so a second
// editor never takes a save under way for an unfinished one.
class JournalEntry
{
public:
    // nullopt, errno set, when the lock cannot be made or another editor holds it.
    static std::optional<JournalEntry> Take(FileLayer &files, const std::filesystem::path &folder,
                                            const std::string &realSavePath);
    // The same by the key a record's file is named by.
    static std::optional<JournalEntry>
    TakeKey(FileLayer &files, const std::filesystem::path &folder, const std::string &key);
    ~JournalEntry();
    JournalEntry(JournalEntry &&other) noexcept;
    JournalEntry &operator=(JournalEntry &&other) noexcept;
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    // Durable: a temporary file, fsynced, renamed over the record, the folder fsynced. EFBIG
    // for a record over LargestRecord.
    bool Write(const JournalRecord &record);
    bool Clear();
    std::optional<JournalRecord> Read();
    // The key the record's file is named by.
    const std::string &Key() const { return key_; }

    // The records in the folder, each with the key its file is named by. Records over
    // LargestRecord are removed without being read; files of other names are left alone.
    struct Recorded
    {
        std::string key;
        JournalRecord record;
    };
    static std::vector<Recorded> RecordedSaves(FileLayer &files,
                                               const std::filesystem::path &folder);
    // Temporary records a stopped run left, where no editor holds the lock.
    static void SweepLeftovers(FileLayer &files, const std::filesystem::path &folder);

private:
    JournalEntry(FileLayer &files, std::filesystem::path folder, std::string key, int lockFd);
    std::filesystem::path Path(std::string_view suffix) const;

    FileLayer *files_;
    std::filesystem::path folder_;
    std::string key_;
    int lockFd_;
};

} // namespace savedata
