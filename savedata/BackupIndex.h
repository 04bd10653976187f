#pragma once
// What the editor knows of each backup beyond its name: where it came from, its content's
// SHA-256, whether the player pinned it and the player's note. One file in the backups
// folder, written by the editor alone, durably. The copies never depend on it: a deleted or
// damaged index costs origins, pins and notes, never a copy.

#include "savedata/FileLayer.h"
#include "savedata/Sha256.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace savedata {

enum class BackupOrigin {
    Unknown,        // a copy the index does not know (it was lost or damaged)
    BeforeSave,     // the file before a 書込
    BeforeRestore,  // the file before a 履歴 restore
    GamesVersion,   // content the game wrote, seen at a load or by the overwrite guard
    LeftUnfinished, // what a killed or failed save left, copied before it was put back
};

struct BackupEntry
{
    std::string fileName; // the copy's name in the backups folder
    BackupOrigin origin = BackupOrigin::Unknown;
    FileDigest digest{}; // of the copy's whole content
    bool pinned = false; // never pruned
    std::string note;    // the player's words, UTF-8; empty by default
    bool operator==(const BackupEntry &) const = default;
};

inline constexpr std::string_view BackupIndexName = "backups.index";
// Longer notes are refused.
inline constexpr std::size_t LongestNote = 1000;

// Every entry, in the order written; empty when the index is missing, damaged or unreadable.
std::vector<BackupEntry> ReadBackupIndex(FileLayer &files, const std::filesystem::path &folder);

// The entry of that copy, if the index has one.
const BackupEntry *FindBackupEntry(const std::vector<BackupEntry> &entries,
                                   std::string_view fileName);

// Each change reads the index, changes it and writes it back under the index's lock (another
// editor may change it too): temporary file, fsync, rename, folder fsync. False, errno set,
// when it could not be made durable; the index is then as before or as changed.

// Adds the entry, or replaces the one of that name.
bool AddBackupEntry(FileLayer &files, const std::filesystem::path &folder,
                    const BackupEntry &entry);
// Pins a copy or lets it go. A copy the index does not know is entered (origin Unknown, its
// hash read from it); ENOENT when there is no such copy.
bool SetBackupPin(FileLayer &files, const std::filesystem::path &folder, std::string_view fileName,
                  bool pinned);
// The player's note; EINVAL when longer than LongestNote bytes or not UTF-8.
bool SetBackupNote(FileLayer &files, const std::filesystem::path &folder, std::string_view fileName,
                   std::string_view note);
// Drops the entries of copies that were removed.
bool ForgetBackups(FileLayer &files, const std::filesystem::path &folder,
                   const std::vector<std::string> &fileNames);

// After a verified write of a save (its copies' prefix): the copy it made, if any, and what
// the write left in the file, so that a later run does not take that content for the game's.
// One change of the index.
bool NoteVerifiedSave(FileLayer &files, const std::filesystem::path &folder,
                      const BackupEntry *newCopy, std::string_view prefix,
                      const std::optional<FileDigest> &written);
std::optional<FileDigest> WrittenContent(FileLayer &files, const std::filesystem::path &folder,
                                         std::string_view prefix);

// The temporary index a stopped run left, unless an editor is writing it now.
void SweepUnfinishedIndex(FileLayer &files, const std::filesystem::path &folder);

// The SHA-256 of a whole file, read through the layer; nullopt when it cannot be read.
std::optional<FileDigest> DigestOfFile(FileLayer &files, const std::filesystem::path &path);

// For tests and tools: the index's bytes, and back.
std::string EncodeBackupIndex(const std::vector<BackupEntry> &entries);
std::optional<std::vector<BackupEntry>> DecodeBackupIndex(std::string_view text);

} // namespace savedata
