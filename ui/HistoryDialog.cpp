#include "ui/HistoryDialog.h"

#include "ui/MessageBox.h"
#include "ui/UnfinishedSaves.h"
#include "ui/Window.h"

#include "savedata/HistoryDiff.h"
#include "savedata/Messages.h"
#include "savedata/Restore.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QUrl>

#include <chrono>
#include <utility>

namespace {

QString LocalPath(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

FolderOpener &Opener()
{
    static FolderOpener opener;
    return opener;
}

savedata::FileLayer *&TestFiles()
{
    static savedata::FileLayer *files = nullptr;
    return files;
}

savedata::FileLayer &Files()
{
    return TestFiles() ? *TestFiles() : savedata::PosixFiles();
}

bool OpenFolder(const QUrl &folder)
{
    return Opener() ? Opener()(folder) : QDesktopServices::openUrl(folder);
}

QString LocalTime(std::chrono::system_clock::time_point made)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(made.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QStringList Utf8Lines(const std::vector<std::string> &lines)
{
    QStringList texts;
    for (const std::string &line : lines)
        texts << Utf8(line);
    return texts;
}

enum Column { MadeColumn, SizeColumn, SummaryColumn };

void SetupVersionList(QTreeWidget *list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(
        {QStringLiteral("日時"), QStringLiteral("サイズ"), QStringLiteral("内容")});
    list->header()->setSectionsMovable(false);
    list->setColumnWidth(MadeColumn, 136);
    list->setColumnWidth(SizeColumn, 96);
}

} // namespace

void SetFolderOpener(FolderOpener opener)
{
    Opener() = std::move(opener);
}

void SetHistoryFiles(savedata::FileLayer *files)
{
    TestFiles() = files;
}

THistoryDialog::THistoryDialog(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    FixDialogFrame(this);
    SetupVersionList(ListView1);
    // Enter in the list means この版に戻す, which still asks; Enter on a focused button presses
    // that button; Escape closes.
    Button1->setDefault(true);
    ConnectHandler(ListView1, &QTreeWidget::itemSelectionChanged, this,
                   &THistoryDialog::ShowDifferences);
    ConnectHandler(Button1, &QPushButton::clicked, this, &THistoryDialog::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &THistoryDialog::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &THistoryDialog::Button3Click);
}

void THistoryDialog::ShowHistory(const std::string &savePath, const savedata::BackupPolicy &backups,
                                 std::function<void()> reload)
{
    SavePath = savePath;
    Backups = backups;
    Reload = std::move(reload);
    setWindowTitle(Utf8(savedata::msg::HistoryTitle) + QStringLiteral(" - ") +
                   QFileInfo(LocalPath(savePath)).fileName());
    Fill();
    ListView1->setFocus();
    CenterOnScreen(this);
    exec();
    Reload = nullptr;
}

void THistoryDialog::Fill()
{
    // A file that is gone or cut short is compared as what is left of it.
    const savedata::VersionBytes now =
        savedata::ReadVersion(SavePath, Files()).value_or(savedata::VersionBytes{});
    Versions.clear();
    for (savedata::BackupVersion &backup :
         savedata::ListBackups(Backups.folder, SavePath, Files())) {
        Version version{std::move(backup), {}, {}, {}};
        version.made = LocalTime(version.backup.made);
        if (const auto bytes = savedata::ReadVersion(version.backup.path.string(), Files())) {
            const savedata::VersionDifference difference =
                savedata::CompareVersions(bytes->bytes, bytes->size, now.bytes, now.size);
            version.summary = Utf8(savedata::SummaryLine(difference));
            version.differences = Utf8Lines(savedata::DifferenceLines(difference));
        } else {
            version.summary = Utf8(savedata::msg::VersionUnreadable);
            version.differences << version.summary;
        }
        Versions.push_back(std::move(version));
    }

    ListView1->clear();
    for (const Version &version : Versions) {
        auto *item = new QTreeWidgetItem(ListView1);
        item->setText(MadeColumn, version.made);
        item->setText(SizeColumn, QString::number(version.backup.size) + QStringLiteral(" バイト"));
        item->setText(SummaryColumn, version.summary);
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    Label1->setText(Versions.empty() ? Utf8(savedata::msg::NoBackupsYet)
                                     : QStringLiteral("書込前の版（新しい順）："));
    Button1->setEnabled(!Versions.empty());
    if (!Versions.empty())
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    ShowDifferences();
}

void THistoryDialog::ShowDifferences()
{
    const Version *version = SelectedVersion();
    Memo1->setPlainText(version ? version->differences.join(QLatin1Char('\n')) : QString());
    Button1->setEnabled(version != nullptr);
}

const THistoryDialog::Version *THistoryDialog::SelectedVersion() const
{
    const QList<QTreeWidgetItem *> selected = ListView1->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    const auto row = static_cast<std::size_t>(ListView1->indexOfTopLevelItem(selected.first()));
    return row < Versions.size() ? &Versions[row] : nullptr;
}

void THistoryDialog::Button1Click()
{
    const Version *version = SelectedVersion();
    if (!version)
        return;
    if (!AskYesNo(savedata::msg::RestoreQuestion, version->made + QStringLiteral(" の版（") +
                                                      version->summary + QStringLiteral("）")))
        return;
    const savedata::WriteResult restored =
        savedata::RestoreVersion(SavePath, version->backup.path.string(), Backups, Files());
    if (!restored) {
        // A part-way failure asks at once whether to put the file as it was back.
        ReportFailedSave(SavePath, restored);
        // A copy of the file as it was may have been made all the same.
        Fill();
        return;
    }
    accept();
    if (Reload)
        Reload();
    ShowMessage(MessageIcon::Information, restored.message, BackupDetail(restored.backup));
}

void THistoryDialog::Button2Click()
{
    const QString folder = LocalPath(Backups.folder);
    if (!QFileInfo(folder).isDir() || !OpenFolder(QUrl::fromLocalFile(folder)))
        ShowMessage(MessageIcon::Error, savedata::msg::FolderNotOpened, folder);
}

void THistoryDialog::Button3Click()
{
    reject();
}
