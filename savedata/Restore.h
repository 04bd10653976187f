#pragma once
// "この版に戻す": makes a save byte for byte one of its backups again.

#include "Backup.h"
#include "FileLayer.h"

#include <string>
#include <string_view>

namespace savedata {

struct RestoreResult
{
    bool ok = false;
    std::string_view message; // one of msg::, to show either way
    explicit operator bool() const { return ok; }
};

// The save keeps its inode; the file as it is now is backed up first, and no backup is
// pruned for it, so trying one version never pushes out another.
RestoreResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                             const BackupPolicy &backup, FileLayer &files = PosixFiles());

} // namespace savedata
