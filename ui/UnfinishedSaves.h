#pragma once
// What the windows say around a save: the informative lines under its messages, and the
// question about a save that stopped part-way.

#include "savedata/Backup.h"
#include "savedata/SaveCommand.h"
#include "savedata/UnfinishedSave.h"

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

// Where the player's backups and the journal of unfinished saves live.
savedata::BackupPolicy PlayerBackups();
// The clock the player's backups are named and aged by; the system's unless set. The
// pictures of the windows set one fixed time, so that they do not change with the clock.
void SetBackupClock(savedata::Clock clock);

// "ファイル：<path>" (the home as "~") and "理由：<reason>", one a line.
QString FailureDetail(const std::string &savePath, std::string_view reason);
// The backup by its local time and folder, then its file name, under a label that says what
// it holds.
QString BackupDetail(const std::filesystem::path &backup,
                     savedata::BackupOrigin origin = savedata::BackupOrigin::BeforeSave);
// Under the confirmation: the backup, and a problem with old copies as a second line.
QString SavedDetail(const savedata::WriteResult &saved);

// The failure's message with the file and the reason; a save that failed part-way asks at
// once instead, with the error icon, naming the backup.
void ReportFailedSave(const std::string &savePath, const savedata::WriteResult &saved);
// Before a load of that file, and at the start for every file with an open record (after
// the sweep of what stopped runs left). A record that could not be trusted is named.
void OfferPutBackBeforeLoad(const std::string &savePath);
void OfferPutBackAtStart();
