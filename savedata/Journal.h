#pragma once
// The record of a save under way, kept in the state folder beside the backups: which file,
// which copy holds its state before, and what the save writes. On disk before the first byte
// of the save changes, removed once the write has been read back.

#include "savedata/Backup.h"
#include "savedata/FileLayer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace savedata {

struct WrittenRegion
{
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const WrittenRegion &) const = default;
};

struct JournalRecord
{
    std::string savePath; // the real path
    std::string backupPath;
    std::uint64_t oldSize = 0, newSize = 0;
    std::vector<WrittenRegion> regions;
    bool operator==(const JournalRecord &) const = default;
};

// Beside the backups folder.
std::filesystem::path JournalFolder(const BackupPolicy &policy);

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
    ~JournalEntry();
    JournalEntry(JournalEntry &&other) noexcept;
    JournalEntry &operator=(JournalEntry &&other) noexcept;
    JournalEntry(const JournalEntry &) = delete;
    JournalEntry &operator=(const JournalEntry &) = delete;

    // Durable: a temporary file, fsynced, renamed over the record, the folder fsynced.
    bool Write(const JournalRecord &record);
    bool Clear();
    std::optional<JournalRecord> Read();
    static std::vector<std::string> RecordedSaves(FileLayer &files,
                                                  const std::filesystem::path &folder);

private:
    JournalEntry(FileLayer &files, std::filesystem::path folder, std::string key, int lockFd);
    std::filesystem::path Path(std::string_view suffix) const;

    FileLayer *files_;
    std::filesystem::path folder_;
    std::string key_;
    int lockFd_;
};

} // namespace savedata
