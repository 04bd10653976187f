#pragma once
// A copy of the save as it is on disk, made before every write, for the player to fall back on.
// The editor never reads these back.

#include "SaveFile.h"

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

// Copies the open save into the folder, then removes that save's oldest copies beyond keep.
// Returns the new copy's path, or nullopt when no complete copy could be made.
std::optional<std::filesystem::path> MakeBackup(SaveFile &file, const std::string &savePath,
                                                const BackupPolicy &policy,
                                                std::chrono::system_clock::time_point now);

} // namespace savedata
