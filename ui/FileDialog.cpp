#include "ui/FileDialog.h"

#include "ui/SaveFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTreeView>

#include <chrono>

namespace {

std::optional<QString> &NextFileName()
{
    static std::optional<QString> next;
    return next;
}

QString &StartFolder()
{
    static QString folder;
    return folder;
}

QList<QUrl> &SidePanel()
{
    static QList<QUrl> panel;
    return panel;
}

// How often an open dialog looks for later finds.
constexpr std::chrono::milliseconds SidePanelRefresh{250};

// Qt's own places (the computer and home) first, then the save folders.
QList<QUrl> SidePanelOf(const SaveFolder &folder)
{
    QList<QUrl> panel{QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(QDir::homePath())};
    for (const QString &found : folder.FoundFolders())
        panel << QUrl::fromLocalFile(found);
    return panel;
}

// Wide enough for a long name, "1023.9 KiB" and a full date, as this locale writes them.
void WidenColumns(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QFontMetrics metrics = view->fontMetrics();
    const int padding = metrics.horizontalAdvance(u'M') * 3;
    const QString date =
        QLocale().toString(QDateTime(QDate(2026, 12, 20), QTime(23, 59, 59)), QLocale::ShortFormat);
    const int widths[] = {metrics.horizontalAdvance(QStringLiteral("save.001 ゲームのセーブ")),
                          metrics.horizontalAdvance(QStringLiteral("1023.9 KiB")),
                          metrics.horizontalAdvance(QStringLiteral("Folder")),
                          metrics.horizontalAdvance(date)};
    int total = 0;
    for (int column = 0; column < 4; ++column) {
        view->header()->resizeSection(column, widths[column] + padding);
        total += widths[column] + padding;
    }
    // The side panel and the frame take about a third of the dialog.
    dialog.resize(std::max(dialog.width(), total * 3 / 2), dialog.height());
}

// Qt's widget dialog stores its panel, history, last folder and columns in the settings file
// that every Qt program shares, when it closes. What was there before goes back, so none of
// our folders or sizes stay in it.
const QString SharedGroup = QStringLiteral("FileDialog");

QHash<QString, QVariant> SharedDialogState()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(SharedGroup);
    QHash<QString, QVariant> state;
    for (const QString &key : settings.childKeys())
        state.insert(key, settings.value(key));
    return state;
}

void RestoreSharedDialogState(const QHash<QString, QVariant> &before)
{
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(SharedGroup);
    for (const QString &key : settings.childKeys()) {
        if (before.contains(key))
            settings.setValue(key, before.value(key));
        else
            settings.remove(key);
    }
}

std::optional<QString> &NextExportName()
{
    static std::optional<QString> next;
    return next;
}

QString &ExportSuggestion()
{
    static QString suggested;
    return suggested;
}

// The lookup goes on while the dialog is open: its side panel takes in each later find.
void FollowTheLookup(QFileDialog &dialog, QTimer &refresh, const SaveFolder &folder)
{
    QObject::connect(&refresh, &QTimer::timeout, &dialog, [&dialog, &refresh, &folder] {
        const bool finished = folder.Finished(); // before the folders: the last ones count
        QList<QUrl> panel = SidePanelOf(folder);
        if (panel != SidePanel()) {
            SidePanel() = panel;
            dialog.setSidebarUrls(panel);
        }
        if (finished)
            refresh.stop();
    });
    if (!folder.Finished())
        refresh.start(SidePanelRefresh);
}

} // namespace

QString ChooseExportFile(QWidget *parent, const QString &suggested)
{
    ExportSuggestion() = suggested;
    if (NextExportName()) {
        QString path = *NextExportName();
        NextExportName().reset();
        return path;
    }
    const QHash<QString, QVariant> shared = SharedDialogState();
    QString chosen;
    {
        QFileDialog dialog(parent, QStringLiteral("別名で保存"), suggested);
        dialog.setOptions(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::Detail);
        WidenColumns(dialog);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    }
    RestoreSharedDialogState(shared);
    return chosen;
}

void SetNextExportName(const QString &path)
{
    NextExportName() = path;
}

QString LastExportSuggestion()
{
    return ExportSuggestion();
}

QString ChooseSaveFile(QWidget *parent, SaveFolder &folder)
{
    // A folder that does not exist would open elsewhere with its name typed in the name box.
    const QString start = folder.StartFolder();
    StartFolder() = QFileInfo(start).isDir() ? start : QString();
    SidePanel() = SidePanelOf(folder);
    if (NextFileName()) {
        QString path = *NextFileName();
        NextFileName().reset();
        return path;
    }
    const QHash<QString, QVariant> shared = SharedDialogState();
    QString chosen;
    {
        // Qt's filter syntax; its matching ignores case, so SAVE.001 written under Wine shows too.
        QFileDialog dialog(parent, QStringLiteral("ファイル選択"), StartFolder(),
                           QStringLiteral("ZO･MAR ｾｰﾌﾞﾌｧｲﾙ (%1)").arg(SavePattern));
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setViewMode(QFileDialog::Detail); // names, sizes and dates side by side
        dialog.setSidebarUrls(SidePanel());
        WidenColumns(dialog);
        QTimer refresh;
        FollowTheLookup(dialog, refresh, folder);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles().value(0);
    }
    RestoreSharedDialogState(shared);
    return chosen;
}

void SetNextFileName(const QString &path)
{
    NextFileName() = path;
}

QString LastStartFolder()
{
    return StartFolder();
}

QList<QUrl> LastSidePanel()
{
    return SidePanel();
}
