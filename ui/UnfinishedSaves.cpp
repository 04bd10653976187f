#include "ui/UnfinishedSaves.h"

#include "ui/MessageBox.h"
#include "ui/Window.h"

#include "savedata/Messages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <optional>

namespace {

QString FileName(const std::string &path)
{
    return QFileInfo(QFile::decodeName(path.c_str())).fileName();
}

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The whole path, the home folder as "~": which file a question is about must be plain.
QString FullPath(const std::string &path)
{
    QString full = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    if (!home.isEmpty() && home != QStringLiteral("/") && full.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + full.mid(home.size());
    return full;
}

// When the backup was made, in local time, from its name.
QString BackupTime(const std::string &backup)
{
    const auto made = savedata::CopyMadeAt(std::filesystem::path(backup).filename().string());
    if (!made)
        return {};
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(made->time_since_epoch()).count();
    return Utf8(savedata::msg::BackupTimeLabel) +
           QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
               QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Under a put-back question: the file by its whole path, the reason if any, and the backup
// with its time.
QString QuestionDetail(const savedata::JournalRecord &record, std::string_view reason,
                       savedata::BackupOrigin origin = savedata::BackupOrigin::BeforeSave)
{
    QStringList lines{Utf8(savedata::msg::FileLabel) + FullPath(record.savePath)};
    if (!reason.empty())
        lines << Utf8(savedata::msg::ReasonLabel) + Utf8(reason);
    if (const QString time = BackupTime(record.backupPath); !time.isEmpty())
        lines << time;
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
        lines << Utf8(savedata::msg::FileLabel) + FullPath(save);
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
                    Utf8(savedata::msg::FileLabel) + FileName(save.record.savePath));
    else
        ShowMessage(MessageIcon::Error, put.message,
                    Lines({FailureDetail(save.record.savePath, put.reason),
                           BackupDetail(save.record.backupPath)}));
}

} // namespace

savedata::BackupPolicy PlayerBackups()
{
    return {savedata::DefaultBackupFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))};
}

QString FailureDetail(const std::string &savePath, std::string_view reason)
{
    QStringList lines{Utf8(savedata::msg::FileLabel) + FileName(savePath)};
    if (!reason.empty())
        lines << Utf8(savedata::msg::ReasonLabel) + Utf8(reason);
    return Lines(lines);
}

QString BackupDetail(const std::filesystem::path &backup, savedata::BackupOrigin origin)
{
    if (backup.empty())
        return {};
    const QFileInfo copy(QFile::decodeName(backup.c_str()));
    const std::string_view label = origin == savedata::BackupOrigin::GamesVersion
                                       ? savedata::msg::GamesVersionLabel
                                       : savedata::msg::BackupLabel;
    return Lines({Utf8(label), QDir::toNativeSeparators(copy.path()), copy.fileName()});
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
