#pragma once
// "この版に戻す": makes a save byte for byte one of its backups again; "別名で保存" writes one
// to another file.

#include "savedata/Backup.h"
#include "savedata/FileLayer.h"
#include "savedata/SavePipeline.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace savedata {

// Through the save pipeline: the file keeps its inode and takes the version's size, the file
// as it is now is backed up first and the journal covers the write. No backup is pruned for
// it, so trying one version never pushes out another.
WriteResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                           const BackupPolicy &backup, FileLayer &files = PosixFiles());

// "別名で保存": writes the backup's bytes to target. An existing target goes through the save
// pipeline as a 書込 does (its own backup first, the journal, a verified write in place); a new
// one is created, written and made durable, and removed again if that fails.
WriteResult ExportVersion(const std::string &backupPath, const std::string &target,
                          const BackupPolicy &backup, FileLayer &files = PosixFiles());

} // namespace savedata
