#pragma once
// A copy of the save as it is on disk, made before every write, for the player to fall back on.

#include "savedata/BackupIndex.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveImage.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace savedata {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct BackupPolicy
{
    BackupPolicy(std::filesystem::path backupFolder = {}, std::size_t newestKept = 20)
        : folder(std::move(backupFolder)), keep(newestKept)
    {}

    std::filesystem::path folder;
    std::size_t keep = 20; // newest distinct contents kept per save file, at least
    // Every copy younger than this is kept.
    std::chrono::system_clock::duration keepYounger = std::chrono::hours(24 * 7);
    // The time copies are named and aged by; the system's clock when empty.
    Clock clock;
    std::chrono::system_clock::time_point Now() const
    {
        return clock ? clock() : std::chrono::system_clock::now();
    }
};

// The editor's state folder, which holds the backups and the journal: $XDG_STATE_HOME/zomar-editor,
// else ~/.local/state/zomar-editor; empty when neither is known. Either argument may be null.
// Plain text, so that the start can ask whether it exists before anything else is read.
std::string StateFolder(const char *xdgStateHome, const char *home);

// The backups in the state folder: its "backups"; empty when the state folder is unknown.
std::filesystem::path DefaultBackupFolder(const char *xdgStateHome, const char *home);

// The file behind the path, with every link (the Wine drive link too) resolved, so one file
// reached two ways has one history. The path as given, made absolute, when it cannot be.
std::string RealSavePath(const std::string &path);

// Copies the open save, through its file layer, into the folder under a temporary name, makes
// the copy durable and only then gives it its name. A file that shrinks or cannot be read
// completely meanwhile gives no copy; with seen (what the guard took from this descriptor),
// neither does one that differs from it at any time of the copy. Returns the new copy's path,
// or nullopt; digest, when given, receives the SHA-256 of what was copied.
std::optional<std::filesystem::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                                const BackupPolicy &policy,
                                                std::chrono::system_clock::time_point now,
                                                const FileFingerprint *seen = nullptr,
                                                FileDigest *digest = nullptr);

// The save's newest copy that holds that content (of that size): one the index says does,
// or one it does not know, once the copy's own bytes have been found to hash to it. A save
// whose content a copy already holds is not copied again.
std::optional<std::filesystem::path> CopyHolding(FileLayer &files, const std::string &savePath,
                                                 const BackupPolicy &policy,
                                                 const FileDigest &digest, std::uint64_t size);

// What retention keeps beside the newest distinct contents and the young copies.
struct KeptCopies
{
    std::filesystem::path justUsed;        // the copy the save that prunes relies on
    std::optional<FileDigest> firstLoaded; // the file as first loaded in this run
};

// Removes the save's own copies that nothing keeps, oldest first, and half-made copies no
// editor is still writing. Kept: the newest policy.keep distinct contents, every copy younger
// than policy.keepYounger at now, the newest game's version, the copy as first loaded, every
// pinned copy. Only names of the exact forms the editor writes are ever removed. The caller
// holds the save's journal lock. False, errno set, when the folder could not be listed or a
// copy not removed.
bool PruneBackups(FileLayer &files, const std::string &savePath, const BackupPolicy &policy,
                  const KeptCopies &kept, std::chrono::system_clock::time_point now);

// The half-made copies of every save whose writer is gone, for the start.
bool SweepUnfinishedCopies(FileLayer &files, const std::filesystem::path &folder);

// The save's copies, oldest first: names of the exact form the editor gives them.
std::vector<std::filesystem::path>
BackupsOf(const std::string &savePath, const BackupPolicy &policy, FileLayer &files = PosixFiles());

// When a copy of ours was made, from its name "<save>.<tag>.20261220T041500.123456Z.00.bak"
// (suffix ".bak", or ".tmp" while it is made); nullopt for any other name.
std::optional<std::chrono::system_clock::time_point> CopyMadeAt(std::string_view fileName,
                                                                std::string_view suffix = ".bak");
// Whether the name is one the editor gives the copies of the save at savePath.
bool IsCopyName(std::string_view fileName, const std::string &savePath);
// "<save>.<tag>.": the start of every copy's name of the save at savePath.
std::string BackupPrefix(const std::string &savePath);

} // namespace savedata
