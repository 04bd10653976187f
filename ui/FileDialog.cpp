#include "FileDialog.h"

#include "SaveFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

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
    const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 20), QTime(23, 59, 59)),
                                            QLocale::ShortFormat);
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

} // namespace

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
    // Qt's filter syntax; its matching ignores case, so SAVE.001 written under Wine shows too.
    QFileDialog dialog(parent, QStringLiteral("ファイル選択"), StartFolder(),
                       QStringLiteral("ZO･MAR ｾｰﾌﾞﾌｧｲﾙ (%1)").arg(SavePattern));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt keeps its panel and history in a settings file every Qt program shares: what it
    // had goes back before the dialog stores them, so our folders stay out of it.
    const QList<QUrl> sharedPanel = dialog.sidebarUrls();
    const QStringList sharedHistory = dialog.history();
    dialog.setSidebarUrls(SidePanel());
    WidenColumns(dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    dialog.setSidebarUrls(sharedPanel);
    dialog.setHistory(sharedHistory);
    return chosen ? dialog.selectedFiles().value(0) : QString();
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
