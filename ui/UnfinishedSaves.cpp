#include "ui/UnfinishedSaves.h"

#include "ui/MessageBox.h"
#include "ui/SaveNames.h"
#include "ui/Window.h"

#include "savedata/Messages.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace {

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Under a put-back question: the file by its whole path, the reason if any, and the backup
// by its time and folder.
QString QuestionDetail(const savedata::JournalRecord &record, std::string_view reason,
                       savedata::BackupOrigin origin = savedata::BackupOrigin::BeforeSave)
{
    QStringList lines{Utf8(savedata::msg::FileLabel) + ShownPath(record.savePath)};
    if (!reason.empty())
        lines << Utf8(savedata::msg::ReasonLabel) + Utf8(reason);
    lines << BackupDetail(record.backupPath, origin);
    return Lines(lines);
}

// Records that were dropped unasked because they could not be trusted, named.
void ReportDroppedRecords(const std::vector<std::string> &refused)
{
    if (refused.empty())
        return;
    QStringList lines;
    for (const std::string &save : refused)
        lines << Utf8(savedata::msg::FileLabel) + ShownPath(save);
    ShowMessage(MessageIcon::Warning, savedata::msg::RecordsDropped, Lines(lines));
}

// はい puts the state before the save back, いいえ (the default) keeps the file as it is.
void Offer(const savedata::UnfinishedSave &save, std::string_view question, MessageIcon icon,
           const QString &detail)
{
    const savedata::BackupPolicy policy = PlayerBackups();
    if (!AskYesNo(question, detail, icon)) {
        savedata::DropUnfinishedSave(savedata::PosixFiles(), save, policy);
        return;
    }
    const savedata::WriteResult put =
        savedata::PutBackUnfinishedSave(savedata::PosixFiles(), save, policy);
    if (put)
        ShowMessage(MessageIcon::Information, savedata::msg::PutBackDone,
                    Utf8(savedata::msg::FileLabel) + ShownPath(save.record.savePath));
    else
        ShowMessage(MessageIcon::Error, put.message,
                    Lines({FailureDetail(save.record.savePath, put.reason),
                           BackupDetail(save.record.backupPath)}));
}

} // namespace

namespace {

savedata::Clock &BackupClock()
{
    static savedata::Clock clock;
    return clock;
}

} // namespace

savedata::BackupPolicy PlayerBackups()
{
    savedata::BackupPolicy policy(
        savedata::DefaultBackupFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
    policy.clock = BackupClock();
    return policy;
}

void SetBackupClock(savedata::Clock clock)
{
    BackupClock() = std::move(clock);
}

QString FailureDetail(const std::string &savePath, std::string_view reason)
{
    QStringList lines{Utf8(savedata::msg::FileLabel) + ShownPath(savePath)};
    if (!reason.empty())
        lines << Utf8(savedata::msg::ReasonLabel) + Utf8(reason);
    return Lines(lines);
}

QString BackupDetail(const std::filesystem::path &backup, savedata::BackupOrigin origin)
{
    if (backup.empty())
        return {};
    std::string_view label = savedata::msg::BackupLabel;
    if (origin == savedata::BackupOrigin::GamesVersion)
        label = savedata::msg::GamesVersionLabel;
    else if (origin == savedata::BackupOrigin::BeforeRestore)
        label = savedata::msg::BeforeRestoreLabel;
    return Lines({Utf8(label), CopyLines(backup)});
}

QString SavedDetail(const savedata::WriteResult &saved)
{
    QString detail = BackupDetail(saved.backup);
    if (!saved.pruneProblem.empty())
        detail += (detail.isEmpty() ? QString() : QStringLiteral("\n")) +
                  Utf8(savedata::msg::PruneProblem) + Utf8(saved.pruneProblem);
    return detail;
}

void ReportFailedSave(const std::string &savePath, const savedata::WriteResult &saved)
{
    std::optional<savedata::UnfinishedSave> save;
    std::vector<std::string> refused;
    if (saved.unfinished)
        save = savedata::FindUnfinishedSave(savedata::PosixFiles(), savePath, PlayerBackups(),
                                            &refused);
    if (save) {
        Offer(*save, savedata::msg::PutBackQuestion, MessageIcon::Error,
              QuestionDetail(save->record, saved.reason, saved.backupOrigin));
    } else if (saved.unfinished) { // the file changed beside us: not put back, but kept in a copy
        ShowMessage(MessageIcon::Error, saved.message,
                    Lines({FailureDetail(savePath, saved.reason),
                           BackupDetail(saved.backup, saved.backupOrigin)}));
    } else {
        ShowMessage(MessageIcon::Error, saved.message, FailureDetail(savePath, saved.reason));
    }
    ReportDroppedRecords(refused);
}

void OfferPutBackBeforeLoad(const std::string &savePath)
{
    std::vector<std::string> refused;
    const auto save =
        savedata::FindUnfinishedSave(savedata::PosixFiles(), savePath, PlayerBackups(), &refused);
    ReportDroppedRecords(refused);
    if (save)
        Offer(*save, savedata::msg::UnfinishedQuestion, MessageIcon::Warning,
              QuestionDetail(save->record, {}));
}

void OfferPutBackAtStart()
{
    // A player who never saved with the editor has no state folder: nothing can be unfinished
    // or half-made, and nothing else of the state needs reading.
    const std::string state =
        savedata::StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    struct stat info
    {};
    if (savedata::PosixFiles().StatPath(state.c_str(), info) != 0 && errno == ENOENT)
        return;
    const savedata::BackupPolicy policy = PlayerBackups();
    // What a stopped run left half-made goes first, where no other editor is writing it.
    savedata::SweepStateFolders(savedata::PosixFiles(), policy);
    std::vector<std::string> refused;
    const auto saves = savedata::FindUnfinishedSaves(savedata::PosixFiles(), policy, &refused);
    ReportDroppedRecords(refused);
    for (const auto &save : saves)
        Offer(save, savedata::msg::UnfinishedQuestion, MessageIcon::Warning,
              QuestionDetail(save.record, {}));
}
