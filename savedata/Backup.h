#pragma once
// A copy of the save as it is on disk, made before every write, for the player to fall back on.

#include "savedata/SaveFile.h"
#include "savedata/SaveImage.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace savedata {

struct BackupPolicy
{
    std::filesystem::path folder;
    std::size_t keep = 20; // newest copies kept per save file
};

// $XDG_STATE_HOME/zomar-editor/backups, else ~/.local/state/zomar-editor/backups; empty when
// neither is known. Either argument may be null.
std::filesystem::path DefaultBackupFolder(const char *xdgStateHome, const char *home);

// The file behind the path, with every link (the Wine drive link too) resolved, so one file
// reached two ways has one history. The path as given, made absolute, when it cannot be.
std::string RealSavePath(const std::string &path);

// Copies the open save, through its file layer, into the folder under a temporary name, makes
// the copy durable and only then gives it its name. A file that shrinks or cannot be read
// completely meanwhile gives no copy; with seen (what the guard took from this descriptor),
// neither does one that differs from it at any time of the copy. Returns the new copy's path,
// or nullopt.
std::optional<std::filesystem::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                                const BackupPolicy &policy,
                                                std::chrono::system_clock::time_point now,
                                                const FileFingerprint *seen = nullptr);

// Removes the save's oldest copies beyond keep, and copies a stopped run left half-made. The
// caller holds the save's journal lock. kept is never removed and does not count.
void PruneBackups(FileLayer &files, const std::string &savePath, const BackupPolicy &policy,
                  const std::filesystem::path &kept);

// The save's copies, oldest first.
std::vector<std::filesystem::path> BackupsOf(const std::string &savePath,
                                             const BackupPolicy &policy);

} // namespace savedata
