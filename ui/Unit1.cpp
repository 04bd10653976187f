#include "ui/Unit1.h"

#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/FileDialog.h"
#include "ui/HistoryMenu.h"
#include "ui/MessageBox.h"
#include "ui/SaveFolder.h"
#include "ui/UnfinishedSaves.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Window.h"

#include "savedata/Backup.h"
#include "savedata/LoadProblem.h"
#include "savedata/Messages.h"
#include "savedata/Roster.h"
#include "savedata/SaveCommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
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

// The informative line under a refused load: the file's name and why, from the file system.
QString WhyNotLoaded(const QString &path)
{
    return Utf8(savedata::DescribeLoadProblem(
        path.toStdString(), savedata::ExaminePath(QFile::encodeName(path).toStdString())));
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
    setupUi(this);
    FixMainWindowFrame(this);
    DescribeFields(this);
    DescribeTreasuryFleet();
    for (std::string_view house : savedata::FactionNames)
        ComboBox1->addItem(Utf8(house));
    // Edited text that is no house leaves the list as it is.
    ComboBox1->setCompleter(nullptr);
    SetupRoster(ListView1, savedata::BusyoColumns);
    SetupRoster(ListView2, savedata::KyotenColumns);
    // Enter on a focused button presses it, as Space does.
    for (QPushButton *button : {Button1, Button2, Button3, Button4})
        button->setAutoDefault(true);
    // Enter on the roster's current row opens it, as a click does.
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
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
    // Selected before NewList is connected, so the start raises no change.
    form->ComboBox1->setCurrentIndex(savedata::OdaSelectorIndex);
    form->ConnectHandlers();
    form->Form2 = new TForm2(form.get());
    form->Form3 = new TForm3(form.get());
    CenterOnScreen(form.get());
    return form;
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
    InstallFileMenu(this, Button3,
                    {[this] { Button2Click(); }, [this] { Button3Click(); },
                     [this] {
                         ShowHistory(this, Image.SaveFileName,
                                     [this](const QString &path) { LoadFile(path); });
                     }});
}

void TForm1::closeEvent(QCloseEvent *event)
{
    RunHandler([this] { AppEnd(); });
    event->accept();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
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
    const savedata::TransferResult loaded = savedata::ReadBlocks(Image, file);
    if (!loaded) {
        // The editor keeps naming the file whose data it still holds.
        ReportRefusedLoad(this, path, loaded.message, WhyNotLoaded(path),
                          [this](const QString &again) { LoadFile(again); });
        return;
    }
    OpenDialogFolder.Remember(path);
    setWindowTitle(Utf8(savedata::msg::Caption) + QStringLiteral(" - ") +
                   QFileInfo(path).fileName());
    BusyoList();
    KyotenList();
    ShowTreasuryFleet(savedata::ReadTreasuryFleetFields(Image));
}

void TForm1::LoadAtStart(const QString &path)
{
    RunHandler([this, &path] { LoadFile(path); });
}

void TForm1::Button3Click()
{
    const savedata::TreasuryFleetFields fields = TakeTreasuryFleet();
    const savedata::BackupPolicy backup = PlayerBackups();
    savedata::SaveRun run(Image, fields, savedata::PosixFiles(), &backup);
    // The game may have saved over this file since it was loaded: never overwrite that
    // unasked. The look and the write use the same open file.
    if (run.ChangedOutside() && !AskYesNo(savedata::msg::ChangedSinceLoad))
        return;
    const savedata::SaveResult saved = run.Finish();
    switch (saved.outcome) {
    case savedata::SaveOutcome::NothingLoaded:
        break;
    case savedata::SaveOutcome::Written:
        ShowMessage(MessageIcon::Information, saved.message, BackupDetail(saved.backup));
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
    if (index && Form2->Edit(Image, *index)) {
        BusyoList();
        KeepCurrentRecord(ListView1, *index);
    }
}

void TForm1::KyotenEd()
{
    const auto index = SelectedRecord(ListView2, savedata::KyotenRec::Count);
    if (index && Form3->Edit(Image, *index)) {
        KyotenList();
        KeepCurrentRecord(ListView2, *index);
    }
}

void TForm1::AppEnd()
{
    savedata::FreeWork(Image);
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

int RunEditor(const QString &startFile, const savedata::WorkAllocator &allocate)
{
    SetUpApplication();
    try {
        const std::unique_ptr<TForm1> form1 = TForm1::Create(allocate);
        if (!form1)
            return 1;
        form1->show();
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
