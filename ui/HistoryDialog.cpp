/*
 * Lists the save file as it is now and its backup copies, shows how they differ, and lets the user
 * restore, export, pin, annotate or delete a copy. Fill rereads the files into Versions and
 * ShowRows makes one row for each entry in the same order, so a row number is also an index into
 * Versions, with the file now at 0. ShowSelection derives the texts and the button states from the
 * selected rows. Changes on disk and the user's own actions lead to Refresh, which calls Fill
 * again, so a pointer into Versions is good only until then. The button handlers therefore copy a
 * version's path before they open a dialog.
 */
#include "ui/HistoryDialog.h"

#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/SaveNames.h"
#include "ui/UnfinishedSaves.h"
#include "ui/Window.h"

#include "savedata/HistoryDiff.h"
#include "savedata/Messages.h"
#include "savedata/Restore.h"
#include "savedata/SavePipeline.h"
#include "savedata/UnfinishedSave.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// The bytes of the path go through Qt's file name decoding, the counterpart of the encodeName call
// in Button4Click, so names outside ASCII survive the way there and back.
QString LocalPath(const std::filesystem::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

FolderOpener &Opener()
{
    static FolderOpener opener;
    return opener;
}

// Returns a reference to the pointer itself, so that SetHistoryFiles can assign through it. The
// layer is not owned here and must outlive its use.
savedata::FileLayer *&TestFiles()
{
    static savedata::FileLayer *files = nullptr;
    return files;
}

savedata::FileLayer &Files()
{
    // Looked up at each call, so a layer set or taken away applies from the next file operation
    // on; null means the POSIX layer.
    return TestFiles() ? *TestFiles() : savedata::PosixFiles();
}

bool OpenFolder(const QUrl &folder)
{
    return Opener() ? Opener()(folder) : QDesktopServices::openUrl(folder);
}

QStringList Utf8Lines(const std::vector<std::string> &lines)
{
    QStringList texts;
    for (const std::string &line : lines)
        texts << Utf8(line);
    return texts;
}

QString Lines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

const QString NowRow = QStringLiteral("今のファイル");
// Under a question about a copy, before its time and folder.
const QString SummaryLabel = QStringLiteral("今のファイルとの違い：");

// The order is that of the header labels and must change together with them. ColumnCount stays
// last, because its value is the number of columns.
enum Column {
    MadeColumn,
    OriginColumn,
    PinColumn,
    CheckColumn,
    SizeColumn,
    SummaryColumn,
    NoteColumn,
    ColumnCount
};

const QString PinHint = QStringLiteral("ピン留めした版は、古くなっても削除されません。");

QString OriginText(savedata::BackupOrigin origin)
{
    switch (origin) {
    case savedata::BackupOrigin::BeforeSave:
        return QStringLiteral("書込前");
    case savedata::BackupOrigin::BeforeRestore:
        return QStringLiteral("戻す前");
    case savedata::BackupOrigin::GamesVersion:
        return QStringLiteral("ゲームの保存");
    case savedata::BackupOrigin::LeftUnfinished:
        return QStringLiteral("途中の書込");
    case savedata::BackupOrigin::Unknown:
        // Unknown gives an empty cell. It has a case of its own and there is no default, so a
        // compiler that warns about unhandled enum values can point out a new origin.
        break;
    }
    return {};
}

// Notes are short: what the index takes, with room for three bytes a character.
constexpr int LongestNoteCharacters = static_cast<int>(savedata::LongestNote / 3);

class NoteDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // The limit counts UTF-16 units. One unit takes at most three bytes in UTF-8, and a
            // surrogate pair is two units for four bytes, so a note of full length still fits in
            // LongestNote bytes.
            line->setMaxLength(LongestNoteCharacters);
            line->setAccessibleName(QStringLiteral("メモ"));
        }
        return editor;
    }
};

void SetupVersionList(QTreeWidget *list)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    // Two rows compare with each other; Ctrl or Shift adds the second.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The rows carry the editable flag for their whole width. With the view's own triggers off, an
    // editor opens only where EditNote asks for one, in the note column.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(ColumnCount);
    list->setHeaderLabels({QStringLiteral("日時"), QStringLiteral("由来"), QStringLiteral("ピン"),
                           QStringLiteral("確認"), QStringLiteral("サイズ"), QStringLiteral("内容"),
                           QStringLiteral("メモ")});
    list->headerItem()->setToolTip(PinColumn,
                                   PinHint + QStringLiteral("（スペースキーで切り替え）"));
    list->headerItem()->setToolTip(NoteColumn,
                                   QStringLiteral("ダブルクリックか F2 でメモを書けます。"));
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(true);
    list->setColumnWidth(MadeColumn, 136);
    list->setColumnWidth(OriginColumn, 84);
    list->setColumnWidth(PinColumn, 40);
    list->setColumnWidth(CheckColumn, 84);
    list->setColumnWidth(SizeColumn, 96);
    list->setColumnWidth(SummaryColumn, 160);
    // The view does not take ownership of a delegate; the list as its parent deletes it.
    list->setItemDelegateForColumn(NoteColumn, new NoteDelegate(list));
}

QString SizeText(std::uint64_t size)
{
    return QString::number(size) + QStringLiteral(" バイト");
}

// "save.001 2026-12-20 13-15-00": a name no file system objects to, beside the save.
QString ExportSuggestion(const std::string &savePath, std::chrono::system_clock::time_point made)
{
    const QFileInfo save(QFile::decodeName(QByteArray::fromStdString(savePath)));
    // The clock may tick finer than a millisecond; the cast cuts the rest, as Qt takes whole
    // milliseconds. The text stops at seconds, so two copies made within one second get the same
    // suggested name.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(made.time_since_epoch()).count();
    const QString when = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    return save.dir().filePath(save.fileName() + QLatin1Char(' ') + when);
}

// Above a version's values: those of the file now are all shown; with two rows selected it
// names the one shown, the row the cursor is on.
QString ValuesHeading(const QString &shown, bool now)
{
    if (now)
        return QStringLiteral("今のファイルの値（武将・拠点、資金と軍船）：");
    const QString which =
        shown.isEmpty() ? QStringLiteral("選んだ版") : shown + QStringLiteral(" の版");
    return which + QStringLiteral("の値（今のファイルと違う武将・拠点、資金と軍船）：");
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
    // A dialog frame that can be resized; the font of every window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    if (font() != WindowFont())
        setFont(WindowFont());
    SetupVersionList(ListView1);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    NameForScreenReaders();
    // Enter in the list means この版に戻す, which still asks; Enter on a focused button presses
    // that button; Escape closes.
    Button1->setDefault(true);
    for (QPushButton *button : {Button2, Button3, Button4, Button5})
        button->setAutoDefault(false);
    Button4->setToolTip(QStringLiteral("選んだ版を別のファイルに保存します。"));
    Button5->setToolTip(QStringLiteral("選んだ版のバックアップを削除します。"));

    // Watcher and timer are children of the dialog and go with it. The watcher's signals only
    // start the timer; the files are reread when it runs out, through RunHandler.
    Watcher = new QFileSystemWatcher(this);
    RefreshTimer = new QTimer(this);
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(150); // a game's save is several writes: one refresh for them
    connect(Watcher, &QFileSystemWatcher::fileChanged, this, &THistoryDialog::RefreshSoon);
    connect(Watcher, &QFileSystemWatcher::directoryChanged, this, &THistoryDialog::RefreshSoon);
    ConnectHandler(RefreshTimer, &QTimer::timeout, this, &THistoryDialog::Refresh);

    ConnectHandler(ListView1, &QTreeWidget::itemSelectionChanged, this,
                   &THistoryDialog::ShowSelection);
    ConnectHandler(Tabs1, &QTabWidget::currentChanged, this, &THistoryDialog::ShowSelection);
    // ConnectHandler takes methods without arguments. This handler needs the item and the column,
    // so the lambda wraps it in RunHandler itself.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        RunHandler([&] { RowChanged(item, column); });
    });
    InstallRowKeys();
    ConnectHandler(Button1, &QPushButton::clicked, this, &THistoryDialog::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &THistoryDialog::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &THistoryDialog::Button3Click);
    ConnectHandler(Button4, &QPushButton::clicked, this, &THistoryDialog::Button4Click);
    ConnectHandler(Button5, &QPushButton::clicked, this, &THistoryDialog::Button5Click);
}

void THistoryDialog::NameForScreenReaders()
{
    ListView1->setAccessibleName(QStringLiteral("バックアップの版の一覧"));
    ListView1->setAccessibleDescription(
        QStringLiteral("今のファイルと、書込前の版。二つ選ぶと、その二つを比べます。"));
    Tabs1->setAccessibleName(QStringLiteral("選んだ版の詳細"));
    Memo1->setAccessibleName(QStringLiteral("違い"));
    Memo2->setAccessibleName(QStringLiteral("この版の値"));
    Label3->setAccessibleName(QStringLiteral("ファイル"));
}

void THistoryDialog::InstallRowKeys()
{
    // A note is written in place: double-click a row, or F2.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunHandler([this] { EditNote(); }); });
    // WidgetShortcut limits a key to times when the list itself has the focus. The note editor is
    // a child of the list, so while a note is typed Space, bound the same way below, still types a
    // space.
    auto *noteKey =
        new QShortcut(QKeySequence(Qt::Key_F2), ListView1, nullptr, nullptr, Qt::WidgetShortcut);
    ConnectHandler(noteKey, &QShortcut::activated, this, &THistoryDialog::EditNote);
    // Space pins or unpins the row the cursor is on, as a click on its box does.
    auto *pinKey =
        new QShortcut(QKeySequence(Qt::Key_Space), ListView1, nullptr, nullptr, Qt::WidgetShortcut);
    ConnectHandler(pinKey, &QShortcut::activated, this, &THistoryDialog::TogglePin);
}

// The order matters: ShowNames and Fill read SavePath and Backups, and Watch goes through the
// versions that Fill found. The call blocks in exec until the dialog closes.
void THistoryDialog::ShowHistory(const std::string &savePath, const savedata::BackupPolicy &backups,
                                 Hooks hooks)
{
    SavePath = savePath;
    Backups = backups;
    Calls = std::move(hooks);
    ShowNames();
    Fill();
    Watch();
    ListView1->setFocus();
    // As large as it was made where the screen has room, never below its least size.
    if (const QScreen *screen = this->screen())
        resize(size().boundedTo(screen->availableGeometry().size()).expandedTo(minimumSize()));
    CenterOnScreen(this);
    exec();
    // The hooks belong to this one showing; dropping them releases what they captured. A handler
    // that closes the dialog still finds them set, since exec returns here only after that handler
    // has finished.
    Calls = {};
}

void THistoryDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resize events can come before ShowHistory has set a path, when there is no name to fit yet.
    if (!SavePath.empty())
        ShowNames();
}

// The save by its full path, cut in the middle only where the width does not hold it.
void THistoryDialog::ShowNames()
{
    const QString path = ShownPath(SavePath);
    const QString title = Utf8(savedata::msg::HistoryTitle) + QStringLiteral(" - ");
    const QFontMetrics metrics = fontMetrics();
    // The title bar's buttons take some of the width.
    setWindowTitle(title +
                   FitMiddle(path, metrics, width() - 120 - metrics.horizontalAdvance(title)));
    const QString label = Utf8(savedata::msg::FileLabel);
    // The path gets what the fixed text leaves: in a label 400 pixels wide with a prefix of 60, it
    // is fitted into 340. The tooltip keeps it uncut.
    Label3->setText(label +
                    FitMiddle(path, Label3->fontMetrics(),
                              Label3->width() - Label3->fontMetrics().horizontalAdvance(label)));
    Label3->setToolTip(path);
}

// A save that cannot be read still gets its row, with size 0 and the check Gone, so that row 0 is
// the file now in either case. There is no recorded digest for it to be checked against, hence
// Unchecked otherwise.
THistoryDialog::Version THistoryDialog::NowVersion() const
{
    Version now;
    now.now = true;
    now.backup.path = SavePath;
    now.bytes = savedata::ReadVersion(SavePath, Files());
    now.backup.size = now.bytes ? now.bytes->size : 0;
    now.check = now.bytes ? savedata::CopyCheck::Unchecked : savedata::CopyCheck::Gone;
    now.made = NowRow;
    return now;
}

THistoryDialog::Version
THistoryDialog::BackupRow(savedata::BackupVersion backup, const Version &now,
                          const std::vector<savedata::BackupEntry> &index) const
{
    Version version;
    version.backup = std::move(backup);
    version.made = LocalTime(version.backup.made);
    version.bytes = savedata::ReadVersion(version.backup.path.string(), Files());
    const savedata::BackupEntry *entry =
        savedata::FindBackupEntry(index, version.backup.path.filename().string());
    // The index is matched by file name. A copy without an entry keeps the default origin, pin and
    // note, and is checked below without a digest.
    if (entry) {
        version.origin = entry->origin;
        version.pinned = entry->pinned;
        version.note = Utf8(entry->note);
    }
    version.check = savedata::CheckCopy(version.bytes, entry ? &entry->digest : nullptr);
    // The check is set before this return, so an unreadable copy still shows its mark and the
    // reason for it; its summary and differences only say that it cannot be read.
    if (!version.bytes) {
        version.summary = Utf8(savedata::msg::VersionUnreadable);
        version.differences << version.summary;
        return version;
    }
    // A file that is gone or cut short is compared as what is left of it.
    static const savedata::VersionBytes nothing;
    const savedata::VersionBytes &file = now.bytes ? *now.bytes : nothing;
    // The copy comes first and the file now second, so the lines read from the old state to the
    // present one, as the heading in ShowSelection says.
    const savedata::VersionDifference difference =
        savedata::CompareVersions(version.bytes->bytes, version.bytes->size, file.bytes, file.size);
    version.summary = Utf8(savedata::SummaryLine(difference));
    version.differences = Utf8Lines(savedata::DifferenceLines(difference));
    return version;
}

void THistoryDialog::Fill()
{
    // From here on pointers and references to earlier versions are dead. The file now goes in
    // first because each copy is compared with it; BackupRow is done with the reference to front()
    // before push_back can move the vector.
    Versions.clear();
    Versions.push_back(NowVersion());
    const std::vector<savedata::BackupEntry> index =
        savedata::ReadBackupIndex(Files(), Backups.folder);
    for (savedata::BackupVersion &backup : savedata::ListBackups(Backups.folder, SavePath, Files()))
        Versions.push_back(BackupRow(std::move(backup), Versions.front(), index));
    ShowRows();
    const auto pins = std::count_if(Versions.begin(), Versions.end(),
                                    [](const Version &version) { return version.pinned; });
    QString heading = QStringLiteral("書込前の版（新しい順）：");
    if (pins > 0)
        heading +=
            QStringLiteral("ピン留めした %1 個の版は、古くなっても削除されません。").arg(pins);
    // A single entry is the file now, so there are no copies. Otherwise the newest copy, row 1,
    // becomes current, ready to be restored.
    Label1->setText(Versions.size() == 1 ? Utf8(savedata::msg::NoBackupsYet) : heading);
    ListView1->setCurrentItem(ListView1->topLevelItem(Versions.size() > 1 ? 1 : 0));
    ShowSelection();
}

void THistoryDialog::ShowRows()
{
    // Setting texts and check states emits itemChanged, which RowChanged takes for an edit by the
    // user. It queues a refresh for a pin or note column even when the value is the same, so
    // without the blocker each rebuild would lead to another.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    for (const Version &version : Versions) {
        auto *item = new QTreeWidgetItem(ListView1);
        item->setText(MadeColumn, version.made);
        if (!version.now) {
            item->setText(OriginColumn, OriginText(version.origin));
            // Flags belong to the whole item, not to a cell. The box appears in the pin column
            // alone because that is the one given a check state; the row of the file now has none
            // and so cannot be pinned.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
            item->setCheckState(PinColumn, version.pinned ? Qt::Checked : Qt::Unchecked);
            item->setToolTip(PinColumn, PinHint);
            item->setText(CheckColumn, Utf8(savedata::CheckMark(version.check)));
            item->setToolTip(CheckColumn, Utf8(savedata::CheckReason(version.check)));
            item->setText(NoteColumn, version.note);
            item->setToolTip(NoteColumn, version.note);
        }
        item->setText(SizeColumn, version.bytes ? SizeText(version.backup.size) : QString());
        item->setText(SummaryColumn, version.summary);
        item->setToolTip(SummaryColumn, version.summary);
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void THistoryDialog::Watch()
{
    // The folder too: a game may save through a new file renamed over the old one. Each copy
    // as well: a folder's watch does not see a file inside it changed in place.
    const QString save = LocalPath(SavePath);
    QStringList paths{save, QFileInfo(save).path(), LocalPath(Backups.folder)};
    for (const Version &version : Versions)
        if (!version.now)
            paths << LocalPath(version.backup.path);
    // The watcher cannot take a path that does not exist. The backup folder may be missing until
    // the first copy is made or Button2Click creates it, which is why that handler calls Watch
    // again.
    paths.removeIf([](const QString &path) { return !QFileInfo::exists(path); });
    // Paths already watched are skipped. The watcher drops a file once it is removed or replaced
    // by a rename, so a later call finds it missing from this list and adds it again.
    const QStringList watched = Watcher->files() + Watcher->directories();
    for (const QString &path : paths)
        if (!watched.contains(path))
            Watcher->addPath(path);
}

void THistoryDialog::RefreshSoon()
{
    // Starting a running timer begins its interval anew: changes at 0, 100 and 200 ms give one
    // refresh at 350 ms.
    RefreshTimer->start();
}

// The rows again, as the files are now, with the same versions selected.
void THistoryDialog::Refresh()
{
    // A note being typed lives in an editor inside the list.
    const QWidget *focus = QApplication::focusWidget();
    // Focus on the list itself does not count, only on a child such as the note editor. Rebuilding
    // the rows now would destroy the editor with the text in it, so the refresh is put off by
    // another interval until the editor is closed.
    if (focus && focus != ListView1 && ListView1->isAncestorOf(focus)) {
        RefreshSoon(); // after the note being typed
        return;
    }
    // Paths are kept, not rows or pointers: Fill replaces Versions, and one new copy at the top
    // moves what was row 2 to row 3. The row of the file now is found again by the path of the
    // save.
    std::set<std::filesystem::path> selected;
    for (const Version *version : SelectedVersions())
        selected.insert(version->backup.path);
    QTreeWidgetItem *current = ListView1->currentItem();
    const auto currentRow =
        static_cast<std::size_t>(current ? ListView1->indexOfTopLevelItem(current) : 0);
    const std::filesystem::path currentPath =
        currentRow < Versions.size() ? Versions[currentRow].backup.path : std::filesystem::path();
    Fill();
    if (!selected.empty()) {
        // Fill has just selected a row of its own, which is cleared when there was a selection to
        // bring back. The signals stay blocked so that the details are worked out once, by the
        // call after the loop, and not at each step.
        const QSignalBlocker quiet(ListView1);
        ListView1->clearSelection();
        for (std::size_t row = 0; row < Versions.size(); ++row) {
            QTreeWidgetItem *item = ListView1->topLevelItem(static_cast<int>(row));
            // NoUpdate moves the cursor without selecting; the plain call would also select this
            // row, even if the user had unselected it.
            if (Versions[row].backup.path == currentPath)
                ListView1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            // A version that has left the list gets no substitute. If it was the only one
            // selected, nothing is selected now, and ShowSelection turns off restore, export and
            // delete.
            if (selected.contains(Versions[row].backup.path))
                item->setSelected(true);
        }
    }
    ShowSelection();
    Watch();
}

std::vector<const THistoryDialog::Version *> THistoryDialog::SelectedVersions() const
{
    std::vector<int> rows;
    for (QTreeWidgetItem *item : ListView1->selectedItems())
        rows.push_back(ListView1->indexOfTopLevelItem(item));
    // Qt does not promise selectedItems in row order. Sorting makes a click on row 3 and then on
    // row 1 come out as 1, 3, and ShowSelection relies on that to tell the newer version from the
    // older. The pointers returned are good until the next Fill.
    std::sort(rows.begin(), rows.end());
    std::vector<const Version *> selected;
    for (const int row : rows)
        if (row >= 0 && static_cast<std::size_t>(row) < Versions.size())
            selected.push_back(&Versions[static_cast<std::size_t>(row)]);
    return selected;
}

// The one copy selected; null for none, two, or the file now.
const THistoryDialog::Version *THistoryDialog::SelectedCopy() const
{
    const std::vector<const Version *> selected = SelectedVersions();
    return selected.size() == 1 && !selected.front()->now ? selected.front() : nullptr;
}

void THistoryDialog::ShowSelection()
{
    const std::vector<const Version *> selected = SelectedVersions();
    // Needs a Fill before it: front() is the file now, and an empty Versions has no front.
    const Version &now = Versions.front();
    QString heading = QStringLiteral("選んだ版から今のファイルへの違い：");
    QStringList differences, values;
    if (selected.size() == 1 && selected.front()->now) {
        differences << QStringLiteral("今のファイルです。Ctrl+クリックで版をもう一つ選ぶと、"
                                      "その版と比べます。");
    } else if (selected.size() == 1) {
        const Version &version = *selected.front();
        // A copy that failed its check can still be looked at: the reason comes first, then its
        // differences.
        if (!savedata::Restorable(version.check))
            differences << Utf8(savedata::CheckReason(version.check));
        differences << version.differences;
    } else if (selected.size() == 2) {
        // Newest first in the list: the older one's values before the arrow.
        const Version &newer = *selected[0], &older = *selected[1];
        // The lower row is the older one, so with rows 1 and 3 the text goes from row 3 to row 1.
        // If the file now is one of the two, it is row 0 and counts as the newer.
        heading =
            older.made + QStringLiteral(" から ") + newer.made + QStringLiteral(" への違い：");
        if (older.bytes && newer.bytes)
            differences << Utf8Lines(savedata::DifferenceLines(savedata::CompareVersions(
                older.bytes->bytes, older.bytes->size, newer.bytes->bytes, newer.bytes->size)));
        else
            differences << Utf8(savedata::msg::VersionUnreadable);
    } else if (selected.size() > 2) {
        differences << QStringLiteral("比べられるのは二つの版までです。");
    }
    // What the version the cursor is on held, beside the file now.
    QTreeWidgetItem *item = ListView1->currentItem();
    // Without a current item, -1 becomes the largest std::size_t, so the one test against
    // Versions.size() covers this case too. TogglePin and EditNote use the same conversion.
    const auto row = static_cast<std::size_t>(item ? ListView1->indexOfTopLevelItem(item) : -1);
    // Ctrl+click can take a row out of the selection and leave the cursor on it; no values are
    // shown then.
    if (item && item->isSelected() && row < Versions.size()) {
        const Version &shown = Versions[row];
        static const savedata::VersionBytes nothing;
        // The file now is set against empty bytes instead of against itself, which is how its
        // values are shown in full. The same empty bytes stand for a present file that cannot be
        // read.
        if (!shown.bytes)
            values << Utf8(savedata::msg::VersionUnreadable);
        else
            values << Utf8Lines(savedata::ValueLines(
                shown.bytes->bytes,
                shown.now ? nothing.bytes : (now.bytes ? now.bytes->bytes : nothing.bytes)));
    }
    // One label serves both tabs, so its text depends on the page in front; this is why a change
    // of tab runs this method as well.
    if (Tabs1->currentWidget() == ValuesPage)
        heading = item && row < Versions.size()
                      ? ValuesHeading(selected.size() > 1 ? Versions[row].made : QString(),
                                      Versions[row].now)
                      : ValuesHeading({}, false);
    Label2->setText(heading);
    Memo1->setPlainText(Lines(differences));
    Memo2->setPlainText(Lines(values));

    const Version *copy = SelectedCopy();
    const bool usable = copy && savedata::Restorable(copy->check);
    Button1->setEnabled(usable);
    Button4->setEnabled(usable);
    // Deleting asks less than restoring: a copy that fails its check can still be removed, as long
    // as it is there.
    Button5->setEnabled(copy && copy->check != savedata::CopyCheck::Gone);
}

// The row may be older than the file, so copy and index are read from disk again right before use.
// On false the user has already seen the reason.
bool THistoryDialog::StillUsable(const Version &version)
{
    const std::vector<savedata::BackupEntry> index =
        savedata::ReadBackupIndex(Files(), Backups.folder);
    const savedata::BackupEntry *entry =
        savedata::FindBackupEntry(index, version.backup.path.filename().string());
    const savedata::CopyCheck check =
        savedata::CheckCopy(savedata::ReadVersion(version.backup.path.string(), Files()),
                            entry ? &entry->digest : nullptr);
    if (savedata::Restorable(check))
        return true;
    ShowMessage(MessageIcon::Error, savedata::msg::VersionNotASave,
                Lines({Utf8(savedata::msg::ReasonLabel) + Utf8(savedata::CheckReason(check)),
                       CopyLines(version.backup.path)}));
    // This rebuilds Versions, so the reference passed in and the caller's pointer are dead
    // afterwards. Callers must return at once on false, as both do.
    Refresh();
    return false;
}

void THistoryDialog::Button1Click()
{
    const Version *version = SelectedCopy();
    if (!version || !StillUsable(*version))
        return;
    // The rows may be recomputed while the question is open: the copy asked about is kept by
    // its path, not by its row.
    const std::filesystem::path copy = version->backup.path;
    // Without a hook to ask, unsaved edits are assumed, so the question warns of their loss rather
    // than leave it out.
    const bool dropsEdits = !Calls.unsavedEdits || Calls.unsavedEdits();
    if (!AskYesNo(dropsEdits ? savedata::msg::RestoreQuestion : savedata::msg::RestoreQuestionClean,
                  Lines({Utf8(savedata::msg::FileLabel) + ShownPath(SavePath),
                         SummaryLabel + version->summary, CopyLines(copy)})))
        return;
    const savedata::WriteResult restored =
        savedata::RestoreVersion(SavePath, copy.string(), Backups, Files());
    if (!restored) {
        // A part-way failure asks at once whether to put the file as it was back.
        ReportFailedSave(SavePath, restored);
        // A copy of the file as it was may have been made all the same.
        Refresh();
        return;
    }
    // accept hides the dialog and lets exec end, but the rest of this handler still runs first,
    // with Calls intact. Reloading comes before the message, so the editor already holds the
    // restored values while the message is open.
    accept();
    if (Calls.reload)
        Calls.reload();
    ShowMessage(MessageIcon::Information, restored.message,
                BackupDetail(restored.backup, restored.backupOrigin));
}

void THistoryDialog::Button2Click()
{
    const QString folder = LocalPath(Backups.folder);
    std::error_code error;
    // An empty path means there is no folder to make. The error is set by hand so that this case
    // and a failed creation share the branch below, where the reason is chosen between them. A
    // folder that exists already is no error.
    if (Backups.folder.empty())
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        std::filesystem::create_directories(Backups.folder, error);
    if (error) {
        const std::string_view reason = Backups.folder.empty() ? savedata::msg::why::NoStateFolder
                                                               : savedata::ReasonFor(error.value());
        ShowMessage(MessageIcon::Error, savedata::msg::FolderNotMade,
                    Lines({ShownPath(folder), Utf8(savedata::msg::ReasonLabel) + Utf8(reason)}));
        return;
    }
    // The folder may have come into being just now; before that Watch had to leave it out.
    Watch();
    if (!OpenFolder(QUrl::fromLocalFile(folder)))
        ShowMessage(MessageIcon::Error, savedata::msg::FolderNotOpened, folder);
}

void THistoryDialog::Button3Click()
{
    reject();
}

void THistoryDialog::Button4Click()
{
    const Version *version = SelectedCopy();
    if (!version || !StillUsable(*version))
        return;
    // The path is copied and the suggestion built before the file dialog opens. A refresh can run
    // while it is open, after which version must not be used.
    const std::filesystem::path copy = version->backup.path;
    const QString target = ChooseExportFile(this, ExportSuggestion(SavePath, version->backup.made));
    if (target.isEmpty())
        return;
    const std::string path = QFile::encodeName(target).toStdString();
    const savedata::WriteResult saved =
        savedata::ExportVersion(copy.string(), path, Backups, Files());
    if (!saved) {
        ReportFailedSave(path, saved);
        Refresh();
        return;
    }
    const QString where = Utf8(savedata::msg::FileLabel) + ShownPath(path);
    // Saved over the loaded file, it is a restore: the editor shows what the file holds.
    if (savedata::RealSavePath(path) == savedata::RealSavePath(SavePath)) {
        // The loaded file itself was replaced, so this ends as a restore does: close, then reload.
        // For another target the dialog stays open and rereads its rows.
        accept();
        if (Calls.reload)
            Calls.reload();
    } else {
        Refresh();
    }
    ShowMessage(MessageIcon::Information, saved.message,
                saved.backup.empty() ? where : Lines({where, BackupDetail(saved.backup)}));
}

void THistoryDialog::Button5Click()
{
    const Version *version = SelectedCopy();
    if (!version)
        return;
    const std::filesystem::path copy = version->backup.path;
    // Two things keep a copy before the question is asked: a pin, which the user has to take off
    // first, and an unfinished save that names this copy as its backup.
    if (version->pinned) {
        ShowMessage(MessageIcon::Information, savedata::msg::UnpinFirst, CopyLines(copy));
        return;
    }
    // The copy an unfinished save would be put back from stays.
    const auto unfinished = savedata::FindUnfinishedSave(Files(), SavePath, Backups);
    if (unfinished && std::filesystem::path(unfinished->record.backupPath) == copy) {
        ShowMessage(MessageIcon::Error, savedata::msg::CopyInUse, CopyLines(copy));
        return;
    }
    if (!AskYesNo(savedata::msg::DeleteQuestion,
                  Lines({SummaryLabel + version->summary, CopyLines(copy)})))
        return;
    if (Files().Remove(copy.c_str()) != 0) {
        // errno is read before anything else, since building the message may overwrite it.
        const int reason = errno;
        ShowMessage(MessageIcon::Error, savedata::msg::DeleteFailed,
                    Lines({CopyLines(copy),
                           Utf8(savedata::msg::ReasonLabel) + Utf8(savedata::ReasonFor(reason))}));
    } else {
        // The file goes first and its index entry after it. Should the second step fail, an entry
        // without a file is left, not a copy that has lost its origin, pin and note.
        Files().SyncFolder(Backups.folder.c_str());
        // An entry left behind costs nothing but a line: a failure here is not the player's.
        savedata::ForgetBackups(Files(), Backups.folder, {copy.filename().string()});
    }
    // Reached after a failure too, as the copy may have changed or vanished in the meantime.
    Refresh();
}

void THistoryDialog::RowChanged(QTreeWidgetItem *item, int column)
{
    const auto row = static_cast<std::size_t>(ListView1->indexOfTopLevelItem(item));
    // An item outside the list gives -1, which the conversion turns into a huge row number and
    // this test rejects.
    if (row >= Versions.size() || Versions[row].now)
        return;
    Version &version = Versions[row];
    if (column == PinColumn) {
        const bool pinned = item->checkState(PinColumn) == Qt::Checked;
        // SetPin opens a message box when it fails, and a refresh during it can replace Versions.
        // The reference is therefore written to only after success, when no box was shown. After a
        // failure the queued refresh sets the box back to what the index holds.
        if (pinned != version.pinned && SetPin(version, pinned))
            version.pinned = pinned;
    } else if (column == NoteColumn) {
        // Blanks around the text do not count: typing " abc " over "abc" writes nothing, and the
        // refresh shows the trimmed note again.
        const QString note = item->text(NoteColumn).trimmed();
        if (note != version.note && SetNote(version, note))
            version.note = note;
    } else {
        return;
    }
    // What the index holds now, whether the change was made or not; once the list has
    // finished with the row that changed.
    QMetaObject::invokeMethod(
        this, [this] { RunHandler([this] { Refresh(); }); }, Qt::QueuedConnection);
}

// Only flips the box. That emits itemChanged, and RowChanged then writes the index, so the key and
// a click on the box take the same path.
void THistoryDialog::TogglePin()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    const auto row = static_cast<std::size_t>(item ? ListView1->indexOfTopLevelItem(item) : -1);
    if (row < Versions.size() && !Versions[row].now)
        item->setCheckState(PinColumn, Versions[row].pinned ? Qt::Unchecked : Qt::Checked);
}

// Only opens the editor; once the text is committed, itemChanged brings it to RowChanged, which
// stores it. The file now has no index entry of its own, so its row is left alone.
void THistoryDialog::EditNote()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    const auto row = static_cast<std::size_t>(item ? ListView1->indexOfTopLevelItem(item) : -1);
    if (row < Versions.size() && !Versions[row].now)
        ListView1->editItem(item, NoteColumn);
}

// Finds the entry by the copy's file name, as BackupRow does. A failure is reported here, so
// callers only have to leave the row's value unchanged.
bool THistoryDialog::SetPin(const Version &version, bool pinned)
{
    if (savedata::SetBackupPin(Files(), Backups.folder, version.backup.path.filename().string(),
                               pinned))
        return true;
    const int reason = errno;
    ShowMessage(MessageIcon::Error, savedata::msg::PinNotKept,
                Lines({CopyLines(version.backup.path),
                       Utf8(savedata::msg::ReasonLabel) + Utf8(savedata::ReasonFor(reason))}));
    return false;
}

bool THistoryDialog::SetNote(const Version &version, const QString &note)
{
    // The note is stored as UTF-8, which is why the editor's length limit is worked out in bytes.
    if (savedata::SetBackupNote(Files(), Backups.folder, version.backup.path.filename().string(),
                                note.toStdString()))
        return true;
    // Read first, as in SetPin, before the path and message texts are built.
    const int reason = errno;
    ShowMessage(MessageIcon::Error, savedata::msg::NoteNotKept,
                Lines({CopyLines(version.backup.path),
                       Utf8(savedata::msg::ReasonLabel) + Utf8(savedata::ReasonFor(reason))}));
    return false;
}
