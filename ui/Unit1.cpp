#include "ui/Unit1.h"

#include "ui/AboutBox.h"
#include "ui/Accessibility.h"
#include "ui/Application.h"
#include "ui/BundledIcon.h"
#include "ui/ChangeNotice.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/HistoryMenu.h"
#include "ui/MessageBox.h"
#include "ui/SaveFolder.h"
#include "ui/SaveNames.h"
#include "ui/SaveWatcher.h"
#include "ui/UnfinishedSaves.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Window.h"
#include "ui/X11Icon.h"

#include "savedata/Backup.h"
#include "savedata/History.h"
#include "savedata/ImageEdit.h"
#include "savedata/LoadProblem.h"
#include "savedata/Messages.h"
#include "savedata/Roster.h"
#include "savedata/SaveCheck.h"
#include "savedata/SaveCommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <utility>

namespace {

// A held key repeats: it must not open a dialog and then press its OK.
bool IsEnterKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return !key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}

// The one existing file a drop carries; empty for several, a folder, a remote address or no
// address at all.
QString DroppedFile(const QDropEvent &event)
{
    // An open edit dialog holds a record of the loaded file: nothing loads under it.
    if (QApplication::activeModalWidget())
        return {};
    // Only a copy or a link: a move would let the file manager delete the player's file.
    if (!(event.possibleActions() & (Qt::CopyAction | Qt::LinkAction)))
        return {};
    const QList<QUrl> urls = event.mimeData()->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isFile() ? path : QString();
}

// The informative line under a refused load: the file by its full path (the home as "~") and
// why, from the file system.
QString WhyNotLoaded(const QString &path)
{
    return Utf8(savedata::DescribeLoadProblem(
        ShownPath(path).toStdString(),
        savedata::ExaminePath(QFile::encodeName(path).toStdString())));
}

// Undo steps of one main-page field merge; each field has its own.
constexpr int FieldStepBase = 100;

QString FieldStepName(std::size_t field)
{
    return Utf8(field == 0 ? savedata::FieldsOf(savedata::RecordKind::Treasury)[0].diffLabel
                           : savedata::FieldsOf(savedata::RecordKind::Fleet)[field - 1].diffLabel);
}

int CommittedValue(const savedata::SaveImage &image, std::size_t field)
{
    const savedata::TreasuryFleetFields shown = savedata::ReadTreasuryFleetFields(image);
    return field == 0 ? shown.Treasury : shown.Fleet[field - 1];
}

// A record's step is named by the record; one without a name by its kind and number.
QString RecordStepName(const std::string &name, const QString &kind, std::size_t index)
{
    return name.empty() ? kind + QStringLiteral(" %1").arg(index + 1) : Utf8(name);
}

enum class HistoryKey { None, Undo, Redo };

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
HistoryKey HistoryKeyOf(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return HistoryKey::None;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const QKeyCombination keys(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (keys == (Qt::CTRL | Qt::Key_Z))
        return HistoryKey::Undo;
    if (keys == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z) || keys == (Qt::CTRL | Qt::Key_Y))
        return HistoryKey::Redo;
    return HistoryKey::None;
}

// The informative line under the overwrite question: the file, and what the game changed.
QString ChangedDetail(const std::string &savePath, const QString &summary)
{
    QString detail =
        Utf8(savedata::msg::FileLabel) + QFileInfo(QFile::decodeName(savePath.c_str())).fileName();
    if (!summary.isEmpty())
        detail += QLatin1Char('\n') + Utf8(savedata::msg::ChangedByLabel) + summary;
    return detail;
}

void TakeDrop(QDropEvent *event)
{
    event->setDropAction(event->possibleActions() & Qt::CopyAction ? Qt::CopyAction
                                                                   : Qt::LinkAction);
    event->accept();
}

} // namespace

TForm1::TForm1()
{
    InstallAccessibleKinds();
    setupUi(this);
    FixMainWindowFrame(this);
    DescribeFields(this);
    DescribeTreasuryFleet();
    // All houses in one insertion: item by item, the box takes up and lays out each new
    // first row and size again. While it has a placeholder it takes none of them as its text,
    // so its text is laid out once, for 織田家. Selected before NewList is connected, so the
    // start raises no change.
    QStringList houses;
    for (std::string_view house : savedata::FactionNames)
        houses << Utf8(house);
    ComboBox1->setPlaceholderText(QStringLiteral(" "));
    ComboBox1->addItems(houses);
    ComboBox1->setCurrentIndex(savedata::OdaSelectorIndex);
    ComboBox1->setPlaceholderText(QString());
    // Edited text that is no house leaves the list as it is.
    ComboBox1->setCompleter(nullptr);
    KeepWheelToFocused(ComboBox1);
    Button1->setAccessibleDescription(
        QStringLiteral("資金 %1 貫、軍船の六つの欄 %2（×10隻） にします。書込まで書き込みません")
            .arg(savedata::TreasuryFleetPreset.Treasury)
            .arg(savedata::TreasuryFleetPreset.Fleet[0]));
    SetupRoster(ListView1, savedata::BusyoColumns);
    SetupRoster(ListView2, savedata::KyotenColumns);
    // Enter on a focused button presses it, as Space does.
    for (QPushButton *button : {Button1, Button2, Button3, Button4})
        button->setAutoDefault(true);
    // Enter on the roster's current row opens it, as a click does.
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
    // Ctrl+Z in a main-page field is the editor's undo, after the field's own typing.
    for (TCSpinEdit *field : TreasuryFleetSpins())
        field->installEventFilter(this);
    Edits = new EditHistory(
        Image, [this] { ShowImage(); }, this);
    Watcher = new SaveWatcher(Image, this);
    // A drop anywhere reaches the window: the text fields would otherwise take dropped text.
    for (QWidget *control : findChildren<QWidget *>())
        control->setAcceptDrops(false);
    setAcceptDrops(true);
}

std::unique_ptr<TForm1> TForm1::Create(const savedata::WorkAllocator &allocate)
{
    std::unique_ptr<TForm1> form(new TForm1);
    if (!savedata::AllocWork(form->Image, allocate)) {
        ShowMessage(MessageIcon::Error, savedata::msg::AllocFailed);
        savedata::FreeWork(form->Image);
        return nullptr;
    }
    form->ConnectHandlers();
    form->Form2 = new TForm2(form.get());
    form->Form3 = new TForm3(form.get());
    CenterOnScreen(form.get());
    // On X11 the built-in pixels as they are; elsewhere the main window's own icon, which its
    // dialogs take too. Not the application's yet: X11 is handed that one as the window is
    // created, and then the window's own once more.
    if (!GiveX11Icon(form.get(), EditorIconProperty()))
        form->setWindowIcon(EditorIcon());
    return form;
}

TForm1::~TForm1()
{
    // The focused field loses the focus while the controls go, after the image has gone.
    for (TCSpinEdit *field : TreasuryFleetSpins())
        field->disconnect(this);
}

void TForm1::ConnectHandlers()
{
    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    ConnectHandler(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    // Picking an entry sets the edit text too, so this one signal covers both ways.
    ConnectHandler(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::NewList);
    ConnectHandler(ListView1, &QAbstractItemView::clicked, this, &TForm1::BusyoEd);
    ConnectHandler(ListView2, &QAbstractItemView::clicked, this, &TForm1::KyotenEd);
    // Keys for the file commands and quitting; the buttons' tooltips name them.
    for (const auto &[keys, handler] : {std::pair{Qt::CTRL | Qt::Key_O, &TForm1::Button2Click},
                                        std::pair{Qt::CTRL | Qt::Key_S, &TForm1::Button3Click},
                                        std::pair{Qt::CTRL | Qt::Key_Q, &TForm1::Button4Click}}) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setAutoRepeat(false);
        ConnectHandler(shortcut, &QShortcut::activated, this, handler);
    }
    QMenu *windowMenu =
        InstallFileMenu(this, Button3,
                        {[this] { Button2Click(); }, [this] { Button3Click(); },
                         [this] {
                             ShowHistory(
                                 this, Image.SaveFileName,
                                 [this](const QString &path) { LoadFile(path); }, Unsaved());
                         },
                         [this] { return !Image.SaveFileName.empty(); }});
    InstallEditCommands(windowMenu);
    // Last in the menu: what the editor is and where it looked for the game.
    windowMenu->addSeparator();
    QAction *about = windowMenu->addAction(QStringLiteral("バージョン情報"));
    about->setObjectName(QStringLiteral("AboutEntry"));
    connect(about, &QAction::triggered, this, [this] { RunHandler([this] { About(); }); });
    InstallRosterMenu(ListView1, windowMenu);
    InstallRosterMenu(ListView2, windowMenu);
    const auto fields = TreasuryFleetSpins();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto commit = [this, i] { RunHandler([this, i] { CommitField(i); }); };
        connect(fields[i], &QAbstractSpinBox::editingFinished, this, commit);
        connect(fields[i], &TCSpinEdit::Stepped, this, commit);
    }
    connect(Watcher, &SaveWatcher::ContentChanged, this,
            [this] { RunHandler([this] { ShowDiskChange(); }); });
}

void TForm1::InstallEditCommands(QMenu *windowMenu)
{
    auto *reload = new QAction(QStringLiteral("再読込\t") +
                                   QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText),
                               windowMenu);
    reload->setObjectName(QStringLiteral("ReloadEntry"));
    connect(reload, &QAction::triggered, this, [this] { RunHandler([this] { Reload(); }); });
    connect(windowMenu, &QMenu::aboutToShow, reload,
            [this, reload] { reload->setEnabled(!Image.SaveFileName.empty()); });
    windowMenu->addSeparator();
    windowMenu->addAction(reload);
    windowMenu->addAction(Edits->UndoAction());
    windowMenu->addAction(Edits->RedoAction());
    // The menu shows the keys; these bind them.
    for (const auto &[keys, handler] :
         {std::pair{QKeyCombination(Qt::Key_F5), &TForm1::Reload},
          std::pair{Qt::CTRL | Qt::Key_Z, &TForm1::UndoKey},
          std::pair{Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &TForm1::RedoKey},
          std::pair{Qt::CTRL | Qt::Key_Y, &TForm1::RedoKey}}) {
        auto *shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setAutoRepeat(keys.key() != Qt::Key_F5);
        ConnectHandler(shortcut, &QShortcut::activated, this, handler);
    }
}

// A roster's own menu: the window's commands, then the house-wide preset for its records.
void TForm1::InstallRosterMenu(QTreeWidget *list, QMenu *windowMenu)
{
    auto *menu = new QMenu(list);
    menu->setObjectName(list->objectName() + QStringLiteral("Menu"));
    // Owned by the roster: the menu's clear() deletes the actions it owns.
    auto *preset = new QAction(QStringLiteral("この勢力の全員に推奨値"), list);
    preset->setObjectName(QStringLiteral("HousePresetEntry"));
    connect(preset, &QAction::triggered, this,
            [this, list] { RunHandler([this, list] { HouseWidePreset(list); }); });
    // Built at each opening, so that what the window's menu holds then is here too.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, windowMenu, preset, list] {
        emit windowMenu->aboutToShow();
        menu->clear();
        menu->addActions(windowMenu->actions());
        menu->addSeparator();
        menu->addAction(preset);
        preset->setEnabled(!Image.SaveFileName.empty() && list->topLevelItemCount() > 0);
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, menu,
            [list, menu](const QPoint &at) { menu->popup(list->viewport()->mapToGlobal(at)); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    RunHandler([this] { AppEnd(); });
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    const auto fields = TreasuryFleetSpins();
    const HistoryKey history = HistoryKeyOf(event);
    if (history != HistoryKey::None &&
        std::find(fields.begin(), fields.end(), watched) != fields.end()) {
        // The field takes the key from its own text undo, and the editor's undo handles it.
        if (event->type() == QEvent::KeyPress)
            RunHandler([this, history] { history == HistoryKey::Undo ? UndoKey() : RedoKey(); });
        event->accept();
        return true;
    }
    if (IsEnterKey(event) && (watched == ListView1 || watched == ListView2)) {
        // The keyboard moves the current row without selecting it; Enter means that row.
        SelectCurrentRow(static_cast<QTreeWidget *>(watched));
        RunHandler([this, watched] { watched == ListView1 ? BusyoEd() : KyotenEd(); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (DroppedFile(*event).isEmpty())
        event->ignore();
    else
        TakeDrop(event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QString path = DroppedFile(*event);
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    TakeDrop(event);
    // After the drop has ended: the file manager waits for it while a message box is open.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            // Closed in between, the work areas are gone; a dialog opened in between holds a
            // record of the file loaded now.
            if (Image.Allocated() && !QApplication::activeModalWidget())
                RunHandler([this, &path] { LoadFile(path); });
        },
        Qt::QueuedConnection);
}

void TForm1::Button1Click()
{
    ShowTreasuryFleet(savedata::TreasuryFleetPreset);
    if (Image.SaveFileName.empty())
        return;
    const savedata::ImageBytes before = savedata::SnapshotImage(Image);
    savedata::ApplyTreasuryFleetFields(Image, savedata::TreasuryFleetPreset);
    Edits->Record(before, QStringLiteral("推奨値（資金/軍船）"));
}

void TForm1::Button2Click()
{
    const QString path = ChooseSaveFile(this, OpenDialogFolder);
    if (!path.isEmpty())
        LoadFile(path);
}

void TForm1::LoadFile(const QString &path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    OfferPutBackBeforeLoad(file);
    if (!LoadDespiteLook(path))
        return;
    const savedata::TransferResult loaded = savedata::ReadBlocks(Image, file);
    if (!loaded) {
        // The editor keeps naming the file whose data it still holds.
        // A restore from there loads that file: the edits of the one loaded now would go.
        ReportRefusedLoad(
            this, path, loaded.message, WhyNotLoaded(path),
            [this](const QString &again) { LoadFile(again); }, Unsaved());
        return;
    }
    OpenDialogFolder.Remember(path);
    setWindowTitle(Utf8(savedata::msg::Caption) + QStringLiteral(" - ") +
                   QFileInfo(path).fileName());
    BusyoList();
    KyotenList();
    ShowTreasuryFleet(savedata::ReadTreasuryFleetFields(Image));
    Edits->StartOver();
    Watcher->Restart();
}

// A file of a save's size that does not look like one is loaded only when the player says so;
// one of another size goes on to the load, which refuses it with its reason.
bool TForm1::LoadDespiteLook(const QString &path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    const std::optional<savedata::VersionBytes> bytes = savedata::ReadVersion(file);
    if (!bytes || bytes->size < savedata::MinimumFileSize)
        return true;
    const savedata::SaveCheck check = savedata::CheckSave(bytes->bytes);
    return check || AskYesNo(savedata::msg::NotASaveQuestion,
                             Utf8(savedata::DescribeSaveCheck(path.toStdString(), check)));
}

// 再読込: the loaded file again, through the same checks as 読込; edits not yet written are
// dropped only when the player says so.
void TForm1::Reload()
{
    if (Image.SaveFileName.empty())
        return;
    CommitFields();
    if (Edits->HasUnsavedEdits() &&
        !AskYesNo(savedata::msg::ReloadQuestion, ChangedDetail(Image.SaveFileName, {})))
        return;
    LoadFile(QFile::decodeName(QByteArray::fromStdString(Image.SaveFileName)));
}

UnsavedEdits TForm1::Unsaved() const
{
    return Edits->Unsaved();
}

void TForm1::LoadAtStart(const QString &path)
{
    RunHandler([this, &path] { LoadFile(path); });
}

void TForm1::Button3Click()
{
    CommitFields(); // typing not yet committed is an edit like any other
    const savedata::TreasuryFleetFields fields = TakeTreasuryFleet();
    const savedata::BackupPolicy backup = PlayerBackups();
    savedata::SaveRun run(Image, fields, savedata::PosixFiles(), &backup);
    // The game may have saved over this file since it was loaded: never overwrite that
    // unasked. The look and the write use the same open file.
    if (run.ChangedOutside()) {
        Watcher->LookNow();
        if (!AskYesNo(savedata::msg::ChangedSinceLoad,
                      ChangedDetail(Image.SaveFileName, Watcher->Summary())))
            return;
    }
    const savedata::WriteResult saved = run.Finish();
    // Before any message: the write is the editor's own and brings no notice.
    Watcher->LookNow();
    switch (saved.outcome) {
    case savedata::SaveOutcome::NothingLoaded:
        break;
    case savedata::SaveOutcome::Written:
        Edits->MarkWritten();
        ShowMessage(MessageIcon::Information, saved.message, SavedDetail(saved));
        break;
    case savedata::SaveOutcome::Failed:
        ReportFailedSave(Image.SaveFileName, saved);
        break;
    }
}

void TForm1::Button4Click()
{
    close();
}

void TForm1::NewList()
{
    if (Image.SaveFileName.empty())
        return;
    BusyoList();
    KyotenList();
}

void TForm1::BusyoEd()
{
    const auto index = SelectedRecord(ListView1, savedata::BusyoRec::Count);
    if (!index)
        return;
    const savedata::ImageBytes before = savedata::SnapshotImage(Image);
    if (Form2->Edit(Image, *index)) {
        BusyoList();
        KeepCurrentRecord(ListView1, *index);
        Edits->Record(before, RecordStepName(savedata::BusyoName(Image, *index),
                                             QStringLiteral("武将"), *index));
    }
}

void TForm1::KyotenEd()
{
    const auto index = SelectedRecord(ListView2, savedata::KyotenRec::Count);
    if (!index)
        return;
    const savedata::ImageBytes before = savedata::SnapshotImage(Image);
    if (Form3->Edit(Image, *index)) {
        KyotenList();
        KeepCurrentRecord(ListView2, *index);
        Edits->Record(before, RecordStepName(savedata::KyotenName(Image, *index),
                                             QStringLiteral("拠点"), *index));
    }
}

void TForm1::About()
{
    ShowAbout({QStringLiteral(ZOMAR_VERSION), PlayerBackups().folder, OpenDialogFolder.Finds()});
}

void TForm1::AppEnd()
{
    Watcher->Stop();
    savedata::FreeWork(Image);
}

void TForm1::HouseWidePreset(QTreeWidget *list)
{
    if (Image.SaveFileName.empty() || list->topLevelItemCount() == 0)
        return;
    const bool warlords = list == ListView1;
    const savedata::ImageBytes before = savedata::SnapshotImage(Image);
    savedata::ApplyHousePreset(
        Image, warlords ? savedata::RecordKind::Warlord : savedata::RecordKind::Stronghold,
        SelectedFaction());
    warlords ? BusyoList() : KyotenList();
    Edits->Record(before, HouseName() + (warlords ? QStringLiteral("の武将全員に推奨値")
                                                  : QStringLiteral("の拠点全員に推奨値")));
}

QString TForm1::HouseName() const
{
    const savedata::FactionCode code = SelectedFaction();
    return code == 0 ? QStringLiteral("勢力なし") : Utf8(savedata::FactionNames[code - 1]);
}

void TForm1::ShowImage()
{
    if (!Image.Allocated())
        return;
    BusyoList();
    KyotenList();
    ShowTreasuryFleet(savedata::ReadTreasuryFleetFields(Image));
}

void TForm1::ShowDiskChange()
{
    if (Watcher->Differs()) {
        // Made with the first change the game makes: most runs never see one.
        if (!Notice)
            Notice = new ChangeNotice(PageControl1, [this] { Reload(); });
        Notice->ShowChange(Watcher->Summary());
    } else if (Notice) {
        Notice->Clear();
    }
}

void TForm1::CommitField(std::size_t field)
{
    if (Image.SaveFileName.empty() || !Image.Allocated())
        return;
    const int value = TreasuryFleetSpins()[field]->TakeValue();
    if (value == CommittedValue(Image, field))
        return;
    const savedata::ImageBytes before = savedata::SnapshotImage(Image);
    savedata::ApplyTreasuryFleetField(Image, field, value);
    Edits->Record(before, FieldStepName(field), FieldStepBase + static_cast<int>(field));
}

void TForm1::CommitFields()
{
    for (std::size_t i = 0; i < TreasuryFleetSpins().size(); ++i)
        CommitField(i);
}

// The focused main-page field while its text is not what was last committed.
std::optional<std::size_t> TForm1::FieldWithTyping() const
{
    const auto fields = TreasuryFleetSpins();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->hasFocus() && fields[i]->text() != QString::number(CommittedValue(Image, i)))
            return i;
    return std::nullopt;
}

void TForm1::UndoKey()
{
    if (const auto field = FieldWithTyping()) {
        TreasuryFleetSpins()[*field]->setValue(CommittedValue(Image, *field));
        return;
    }
    Edits->Undo();
}

// Typing not yet committed is the newest change: nothing is redone over it.
void TForm1::RedoKey()
{
    if (!FieldWithTyping())
        Edits->Redo();
}

void TForm1::BusyoList()
{
    FillRoster(ListView1, savedata::BusyoRows(Image, SelectedFaction()));
}

void TForm1::KyotenList()
{
    FillRoster(ListView2, savedata::KyotenRows(Image, SelectedFaction()));
}

savedata::FactionCode TForm1::SelectedFaction() const
{
    // The text shown decides: a house's name selects it, any other text selects nothing.
    return savedata::FactionCodeFromIndex(ComboBox1->findText(ComboBox1->currentText()));
}

std::array<TCSpinEdit *, 1 + savedata::FleetSize> TForm1::TreasuryFleetSpins() const
{
    return {CSpinEdit1, CSpinEdit2, CSpinEdit3, CSpinEdit4, CSpinEdit5, CSpinEdit6, CSpinEdit7};
}

void TForm1::DescribeTreasuryFleet() const
{
    const auto fields = TreasuryFleetSpins();
    DescribeField(fields[0], savedata::FieldsOf(savedata::RecordKind::Treasury)[0]);
    for (std::size_t i = 0; i < savedata::FleetSize; ++i)
        DescribeField(fields[1 + i], savedata::FieldsOf(savedata::RecordKind::Fleet)[i]);
}

void TForm1::ShowTreasuryFleet(const savedata::TreasuryFleetFields &values)
{
    const auto fields = TreasuryFleetSpins();
    fields[0]->setValue(values.Treasury);
    for (std::size_t i = 0; i < savedata::FleetSize; ++i)
        fields[1 + i]->setValue(values.Fleet[i]);
}

savedata::TreasuryFleetFields TForm1::TakeTreasuryFleet()
{
    const auto values = TakeValues(TreasuryFleetSpins());
    savedata::TreasuryFleetFields taken;
    taken.Treasury = values[0];
    for (std::size_t i = 0; i < savedata::FleetSize; ++i)
        taken.Fleet[i] = values[1 + i];
    return taken;
}

void ShowAtStart(TForm1 &form)
{
    form.show();
    // Only now: as the main window was created, X11 would have been handed it first.
    QApplication::setWindowIcon(EditorIcon());
}

int RunEditor(const QString &startFile, const savedata::WorkAllocator &allocate)
{
    SetUpApplication();
    try {
        const std::unique_ptr<TForm1> form1 = TForm1::Create(allocate);
        if (!form1)
            return 1;
        ShowAtStart(*form1);
        // A save left unfinished is offered back before anything else loads.
        OfferPutBackAtStart();
        // The save named on the command line, once the window is there to report on it.
        if (!startFile.isEmpty())
            form1->LoadAtStart(startFile);
        QApplication::exec();
    } catch (const std::exception &error) {
        ShowMessage(MessageIcon::Error, Utf8(error.what()));
    }
    return 0;
}

int RunEditor(const savedata::WorkAllocator &allocate)
{
    return RunEditor(QString(), allocate);
}
