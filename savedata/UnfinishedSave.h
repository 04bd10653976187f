#pragma once
// A save that stopped part-way (the editor killed, the disk failing): its journal record, and
// what the player can do about it at the next start or load.

#include "savedata/Backup.h"
#include "savedata/Journal.h"
#include "savedata/SavePipeline.h"

#include <optional>
#include <string>
#include <vector>

namespace savedata {

struct UnfinishedSave
{
    JournalRecord record;
};

// The open record of the save at path, as long as the file still holds only what that save
// left: its old bytes and the new ones, and not all of the old. A record the file has moved on
// from (the game wrote it since) is dropped here without asking. A record that cannot be
// trusted is dropped too, and its save's path added to refused: its save must be a regular
// file at its real path, its backup one of that save's copies in the backups folder whose
// content has the hash the record keeps. nullopt too while another editor's save of that file
// runs.
std::optional<UnfinishedSave> FindUnfinishedSave(FileLayer &files, const std::string &path,
                                                 const BackupPolicy &policy,
                                                 std::vector<std::string> *refused = nullptr);

// Every save with such a record, for the start.
std::vector<UnfinishedSave> FindUnfinishedSaves(FileLayer &files, const BackupPolicy &policy,
                                                std::vector<std::string> *refused = nullptr);

// What a stopped run left in the state folders under temporary names (half-made copies and
// records, the index's), where no editor is writing it now. For the start.
void SweepStateFolders(FileLayer &files, const BackupPolicy &policy);

// いいえ: the file stays as it is, the record goes.
void DropUnfinishedSave(FileLayer &files, const UnfinishedSave &save, const BackupPolicy &policy);

// はい: the backup's bytes go back into the file in place, with the verified write. The record
// stays until that write is verified, so a put-back stopped at any point is offered again.
WriteResult PutBackUnfinishedSave(FileLayer &files, const UnfinishedSave &save,
                                  const BackupPolicy &policy);

} // namespace savedata
