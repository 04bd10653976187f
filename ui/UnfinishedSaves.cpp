#include "ui/UnfinishedSaves.h"

#include "ui/MessageBox.h"
#include "ui/SaveNames.h"
#include "ui/Window.h"

#include "savedata/Messages.h"

#include <cstdlib>
#include <optional>

namespace {

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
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
    const savedata::PipelineResult put =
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

savedata::BackupPolicy PlayerBackups()
{
    return {savedata::DefaultBackupFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"))};
}

QString FailureDetail(const std::string &savePath, std::string_view reason)
{
    QStringList lines{Utf8(savedata::msg::FileLabel) + ShownPath(savePath)};
    if (!reason.empty())
        lines << Utf8(savedata::msg::ReasonLabel) + Utf8(reason);
    return Lines(lines);
}

QString BackupDetail(const std::filesystem::path &backup)
{
    if (backup.empty())
        return {};
    return Lines({Utf8(savedata::msg::BackupLabel), CopyLines(backup)});
}

void ReportFailedSave(const std::string &savePath, const savedata::SaveResult &saved)
{
    std::optional<savedata::UnfinishedSave> save;
    if (saved.unfinished)
        save = savedata::FindUnfinishedSave(savedata::PosixFiles(), savePath, PlayerBackups());
    if (save)
        Offer(
            *save, savedata::msg::PutBackQuestion, MessageIcon::Error,
            Lines({FailureDetail(savePath, saved.reason), BackupDetail(save->record.backupPath)}));
    else if (saved.unfinished) // the file changed beside us: not put back, but kept in a copy
        ShowMessage(MessageIcon::Error, saved.message,
                    Lines({FailureDetail(savePath, saved.reason), BackupDetail(saved.backup)}));
    else
        ShowMessage(MessageIcon::Error, saved.message, FailureDetail(savePath, saved.reason));
}

void OfferPutBackBeforeLoad(const std::string &savePath)
{
    const auto save =
        savedata::FindUnfinishedSave(savedata::PosixFiles(), savePath, PlayerBackups());
    if (save)
        Offer(*save, savedata::msg::UnfinishedQuestion, MessageIcon::Warning,
              Lines({FailureDetail(savePath, {}), BackupDetail(save->record.backupPath)}));
}

void OfferPutBackAtStart()
{
    for (const auto &save : savedata::FindUnfinishedSaves(savedata::PosixFiles(), PlayerBackups()))
        Offer(
            save, savedata::msg::UnfinishedQuestion, MessageIcon::Warning,
            Lines({FailureDetail(save.record.savePath, {}), BackupDetail(save.record.backupPath)}));
}
