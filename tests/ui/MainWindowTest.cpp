// Form1 as a player drives it: start-up, load, rosters of every house, save and quit. Bytes
// are checked in the files the tests write.

#include "TestSave.h"
#include "UiDriver.h"

#include <FileDialog.h>
#include <Window.h>

#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <stdexcept>

namespace {

using namespace testing_support::qtexts;

// Lowest byte first, as the tests expect the treasury in the file: 777 is 0x0309 and becomes 09 03
// 00 00. The cast to unsigned keeps the shifts well defined for negative values.
QByteArray Int32Le(qint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((quint32(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// One warlord and one stronghold of every house twice, so that each roster has two rows.
TestSave EveryHouseSave()
{
    // The record numbers do not collide: warlords take 11 to 32 and 51 to 72, strongholds 1 to 22
    // and 31 to 52. House 7, for example, gets warlords 17 and 57 and strongholds 7 and 37.
    TestSave save(3);
    for (int house = 1; house <= 22; ++house) {
        const auto code = std::uint8_t(house);
        const QString name = QStringLiteral("将%1").arg(house);
        // The two warlords of a house share name and code and differ in record number and figures,
        // so a test can tell which of them a row shows.
        save.Put(house + 10, Warlord{name, code, {1, 2, 3, 4}})
            .Put(house + 50, Warlord{name, code, {5, 6, 7, 8}})
            .Put(house, Stronghold{QStringLiteral("城%1").arg(house), code, {}, {}})
            .Put(house + 30, Stronghold{QStringLiteral("砦%1").arg(house), code, {}, {}});
    }
    return save;
}

// Sends real key events, so the text passes through the field's own input handling. The old text
// is selected and deleted first; typing then starts from an empty line.
void TypeInto(QLineEdit *line, const QString &text)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    QTest::keyClicks(line, text);
}

// Japanese text arrives from the input method as committed strings, one character each.
void CommitInto(QLineEdit *line, const QString &text)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    // One event for each character, so "武田家" passes through "武" and "武田" on the way and the window
    // sees those partial texts too. An empty text sends nothing and leaves the line cleared.
    for (const QChar character : text) {
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(line, &commit);
    }
}

// What a drag over the window carries: addresses (a name in the test's folder, "." for the
// folder itself, or a full address), plain text, and the actions the source allows.
struct Drag
{
    // The drag events hold only a pointer to this object, so a Drag must outlive the events built
    // from it.
    QMimeData data;
    Qt::DropActions actions;
    Drag(const QtTempFolder &dir, const QStringList &addresses, const QString &text,
         Qt::DropActions allowed)
        : actions(allowed)
    {
        QList<QUrl> urls;
        // A colon marks a full address and is taken as it stands; anything else is a path below
        // the test's folder, where "." leads to the folder itself.
        for (const QString &address : addresses)
            urls << (address.contains(':') ? QUrl(address)
                                           : QUrl::fromLocalFile(dir.filePath(address)));
        // Addresses and text are set only when there are some, so the data does not claim a format
        // it has no content for.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
    }
};

// The drag enters the control and is dropped there; true if the window took it. Qt passes
// both on to the control or window that takes the drag. Any load runs once the drop is over.
bool DragAndDrop(QWidget *control, const Drag &drag, Qt::DropAction *action = nullptr)
{
    // The middle of the control, in its own coordinates, serves as the position for both events.
    const QPoint middle = control->rect().center();
    QDragEnterEvent enter(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(control, &enter);
    QDropEvent drop(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(control, &drop);
    // Read from the drop event after delivery, when it holds the action the window settled on.
    if (action)
        *action = drop.dropAction();
    // The load waits in the event queue, so it has to be run here before a caller looks at the
    // window. A test that needs the moment between drop and load must send the events itself.
    QCoreApplication::processEvents();
    // A window that refuses at the entry shows the refusal while the drag is over it.
    return enter.isAccepted() && drop.isAccepted();
}

// The keys go to whichever control has the focus, in the main window or in an open dialog, so the
// caller must have placed the focus first.
void PressKeys(QKeyCombination keys)
{
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
}

// Fail is an ordinary method reached by member pointer, so no Q_OBJECT is needed. The exception
// text is compared with the message shown.
class Thrower : public QObject
{
public:
    void Fail() { throw std::runtime_error("handler failed"); }
};

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test and each data row. A
// typical test writes a save into dir, loads it through an EditorSession, acts on the controls,
// then compares the recorder's lists and the bytes on disk. The session is a local of the test, so
// it is gone before cleanup removes the folder.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpState();
    void windowsFontAndFrames();
    void rosterColumns();
    void rosterHeadersAreLaidOutWhenFirstShown_data();
    void rosterHeadersAreLaidOutWhenFirstShown();
    void tabOrderWalk();
    void fieldsCarryTheirLabels_data();
    void fieldsCarryTheirLabels();
    void allocationFailureEndsWithStatus1_data();
    void allocationFailureEndsWithStatus1();
    void startFolderComesFromTheWinePrefix();

    void loadShowsFileRostersAndFields();
    void cancelledLoadChangesNothing();
    void failedLoadKeepsThePreviousFile_data();
    void failedLoadKeepsThePreviousFile();
    void failedFirstLoadLeavesNothingLoaded();
    void everyHouseHasItsRosters_data();
    void everyHouseHasItsRosters();
    void editedHouseTextSelectsOnlyAHouseName_data();
    void editedHouseTextSelectsOnlyAHouseName();

    void droppedFileLoadsAsTheOpenButtonDoes_data();
    void droppedFileLoadsAsTheOpenButtonDoes();
    void dropOfAnythingButOneFileDoesNothing_data();
    void dropOfAnythingButOneFileDoesNothing();
    void dropsAnywhereOnTheWindowReachIt_data();
    void dropsAnywhereOnTheWindowReachIt();
    void dropJustBeforeClosingLoadsNothing();
    void dropWhileAnEditDialogIsOpenLoadsNothing();
    void ctrlOLoadsAndCtrlSSaves_data();
    void ctrlOLoadsAndCtrlSSaves();
    void ctrlSInAnEditDialogSavesNothing();

    void saveBeforeAnyLoadDoesNothing();
    void loadThenSaveKeepsEveryByte();
    void saveWritesTreasuryAndFleetFields();
    void presetFillsTreasuryAndFleetFields();
    void enterOnAFocusedButtonPressesIt();
    void negativeTreasuryShowsAndSavesZero();
    void failedSaveReportsOnlyTheError();
    void saveOverAFileChangedSinceLoadAsksFirst_data();
    void saveOverAFileChangedSinceLoadAsksFirst();
    void saveKeepsABackupOfTheFileAsItWas();
    void backupThatCannotBeMadeStopsTheSave();
    void quitAsksNothingAndSavesNothing();
    void exceptionInAHandlerIsShownAndTheEditorGoesOn();

private:
    QString Write(const QString &name, const TestSave &save) const;
    // Made anew for each test and row, so file names such as save.001 can be reused without
    // meeting an earlier test's file.
    std::unique_ptr<QtTempFolder> dir;
    // Holds the messages and questions shown during one test, and the answer given to a question.
    std::unique_ptr<MessageRecorder> recorder;
};

// Runs once, before the first folder, recorder or window exists.
void MainWindowTest::initTestCase()
{
    IsolateFromTheMachine();
}

void MainWindowTest::init()
{
    dir = std::make_unique<QtTempFolder>();
    // A fresh recorder starts with empty lists, which is what lets tests compare the whole list
    // with the exact messages they expect.
    recorder = std::make_unique<MessageRecorder>();
}

void MainWindowTest::cleanup()
{
    // Torn down in the reverse of the order in init.
    recorder.reset();
    dir.reset();
}

// Takes a bare file name, places it in the current test's folder and returns the path to load or
// read back. It needs init to have run, so it cannot be used from a _data slot.
QString MainWindowTest::Write(const QString &name, const TestSave &save) const
{
    return save.WriteTo(dir->filePath(name));
}

void MainWindowTest::startUpState()
{
    EditorSession editor;
    QCOMPARE(editor.form()->windowTitle(), Caption);
    QCOMPARE(editor.houses()->count(), 22);
    QCOMPARE(editor.houses()->itemText(0), QStringLiteral("朝廷"));
    QCOMPARE(editor.houses()->itemText(19), QStringLiteral("長宗我部"));
    QCOMPARE(editor.houses()->itemText(21), QStringLiteral("島津家"));
    // The seventh entry. Records carry house codes that are one higher than the index, so this
    // start selection shows the records with code 7.
    QCOMPARE(editor.houses()->currentIndex(), 6);
    QCOMPARE(editor.houses()->currentText(), QStringLiteral("織田家"));
    QVERIFY(editor.houses()->isEditable());
    QCOMPARE(editor.houses()->maxVisibleItems(), 22);
    QCOMPARE(editor.pages()->currentIndex(), 0);
    // Compared as one list, so that the number of tabs and their order are checked along with the
    // texts.
    QStringList captions;
    for (int i = 0; i < editor.pages()->count(); ++i)
        captions << editor.pages()->tabText(i);
    QCOMPARE(captions, (QStringList{"資金/軍船", "武将", "拠点"}));
    QCOMPARE(editor.fieldValues(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    // Field 1 goes up to the largest signed 32-bit number, in keeping with the four bytes the
    // treasury fills in the file; each fleet field goes up to 255, the most its single byte can
    // hold.
    QCOMPARE(editor.field(1)->maximum(), 2147483647);
    for (int n = 2; n <= 7; ++n)
        QCOMPARE(editor.field(n)->maximum(), 255);
    QCOMPARE(editor.warlords()->topLevelItemCount(), 0);
    QCOMPARE(editor.strongholds()->topLevelItemCount(), 0);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowTest::windowsFontAndFrames()
{
    EditorSession editor;
    struct Expected
    {
        const char *name;
        QString caption;
        QSize size;
    };
    const Expected windows[] = {{"Form1", Caption, {449, 337}},
                                {"Form2", QStringLiteral("武将設定"), {313, 157}},
                                {"Form3", QStringLiteral("拠点設定"), {321, 229}}};
    for (const Expected &expected : windows) {
        // A search among children does not return the window it starts from, so Form1 needs its
        // own branch.
        QWidget *window = QString(expected.name) == "Form1"
                              ? editor.form()
                              : Child<QWidget>(editor.form(), expected.name);
        QVERIFY2(window, expected.name);
        QCOMPARE(window->windowTitle(), expected.caption);
        QCOMPARE(window->size(), expected.size);
        // A window cannot be resized when its smallest and largest size are the same; the missing
        // maximize button goes with that.
        QCOMPARE(window->minimumSize(), expected.size);
        QCOMPARE(window->maximumSize(), expected.size);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Qt returns -1 as pixel size for a font that was set in points, so this also checks that
        // the size was given in pixels.
        QCOMPARE(window->font().pixelSize(), 12);
        // The edit dialogs exist from the start as hidden children of the main window.
        if (window != editor.form())
            QVERIFY(!window->isVisible());
    }
    QVERIFY(editor.form()->windowFlags() & Qt::WindowMinimizeButtonHint);

    // Where the family is absent Qt substitutes another, and the last two checks would fail for a
    // reason outside the program. The skip stands after the frame checks so that those still run.
    if (QFontInfo(QFont(QStringLiteral("IPAGothic"))).family() != QStringLiteral("IPAGothic"))
        QSKIP("IPAGothic (fonts-ipafont-gothic) is not installed");
    const QFontInfo shown(editor.form()->font());
    QCOMPARE(shown.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(shown.pixelSize(), 12);
}

void MainWindowTest::rosterColumns()
{
    EditorSession editor;
    // The alignment check below reads the first row of each roster, so a save with rows in both
    // has to be loaded.
    editor.Load(Write("save.001", StandardSave()));
    struct Expected
    {
        QTreeWidget *list;
        QStringList headers;
        QList<int> widths;
    };
    const Expected lists[] = {
        {editor.warlords(),
         {"番号", "武将名", "戦闘", "兵数", "鉄砲", "大筒"},
         {0, 112, 36, 50, 50, 50}},
        {editor.strongholds(),
         {"番号", "拠点名", "強度", "兵数", "鉄砲", "兵糧", "石高", "年収", "人口"},
         {0, 90, 36, 50, 50, 36, 36, 50, 50}},
    };
    for (const Expected &expected : lists) {
        QTreeWidget *list = expected.list;
        // Guards the loop: the column count is the bound for indexing the expected headers and
        // widths.
        QCOMPARE(list->columnCount(), expected.headers.size());
        QVERIFY(list->topLevelItemCount() > 0);
        for (int c = 0; c < list->columnCount(); ++c) {
            QCOMPARE(list->headerItem()->text(c), expected.headers[c]);
            QCOMPARE(list->columnWidth(c), expected.widths[c]);
            // Column 0 holds the record number and has width 0, so it takes no room on screen; it
            // is left-aligned and the others are centred.
            const Qt::Alignment horizontal = c == 0 ? Qt::AlignLeft : Qt::AlignHCenter;
            QCOMPARE(Qt::Alignment(list->headerItem()->textAlignment(c)) & Qt::AlignHorizontal_Mask,
                     horizontal);
            QCOMPARE(Qt::Alignment(list->topLevelItem(0)->textAlignment(c)) &
                         Qt::AlignHorizontal_Mask,
                     horizontal);
        }
        QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!list->rootIsDecorated());
    }
}

void MainWindowTest::rosterHeadersAreLaidOutWhenFirstShown_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("before any load") << false;
    QTest::newRow("after a load") << true;
}

// The widths are set before the window exists; the header still gets its height and the rows
// their place under it once a roster's page is first shown.
void MainWindowTest::rosterHeadersAreLaidOutWhenFirstShown()
{
    QFETCH(bool, loaded);
    EditorSession editor;
    if (loaded)
        editor.Load(Write("save.001", StandardSave()));
    editor.form()->show();
    // Geometry is settled only once the window is really on screen, so the measuring has to wait
    // for that.
    QVERIFY(QTest::qWaitForWindowExposed(editor.form()));
    for (QTreeWidget *list : {editor.warlords(), editor.strongholds()}) {
        // Each roster sits on its own page, and only the current page is visible. The events
        // processed next let its layout finish.
        editor.pages()->setCurrentWidget(list->parentWidget());
        QCoreApplication::processEvents();
        const QHeaderView *header = list->header();
        QVERIFY(header->isVisible());
        QVERIFY(header->height() > 0);
        QCOMPARE(header->height(), header->sizeHint().height());
        QCOMPARE(header->width(), list->viewport()->width());
        // The bottom of a rectangle is its last pixel row, hence the 1: the first row of data must
        // touch the header without gap or overlap.
        QCOMPARE(list->viewport()->geometry().top(), header->geometry().bottom() + 1);
        // Adds up the widths so far. The stronghold columns start at 0, 0, 90, 126, 176, 226, 262,
        // 298 and 348, and the sum ends at 398.
        int left = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            QCOMPARE(header->sectionViewportPosition(c), left);
            left += list->columnWidth(c);
        }
        // If all widths were 0, the positions above would match trivially; this rules that out.
        QVERIFY(left > 0);
    }
}

void MainWindowTest::tabOrderWalk()
{
    EditorSession editor;
    QCOMPARE(FocusedControl(), QStringLiteral("Button2"));
    // The thirteenth step returns to the starting button, so the order forms a closed ring over
    // the controls reachable on the first page.
    QCOMPARE(WalkTab(13), (QStringList{"Button3", "Button4", "ComboBox1", "PageControl1", "Button1",
                                       "CSpinEdit1", "CSpinEdit2", "CSpinEdit3", "CSpinEdit4",
                                       "CSpinEdit5", "CSpinEdit6", "CSpinEdit7", "Button2"}));
}

void MainWindowTest::fieldsCarryTheirLabels_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("field");

    QTest::newRow("house") << "Form1"
                           << "Label10"
                           << "ComboBox1";
    QTest::newRow("treasury") << "Form1"
                              << "Label1"
                              << "CSpinEdit1";
    QTest::newRow("first fleet") << "Form1"
                                 << "Label3"
                                 << "CSpinEdit2";
    QTest::newRow("second fleet") << "Form1"
                                  << "Label4"
                                  << "CSpinEdit5";
    const QStringList warlord = {"Label1", "Label2", "Label3", "Label4"};
    // In Form2 and Form3 label and field carry the same number. In Form1 they do not: Label3 names
    // CSpinEdit2, the first field of its fleet, and Label4 names CSpinEdit5.
    for (int i = 0; i < warlord.size(); ++i)
        QTest::addRow("warlord %d", i + 1)
            << "Form2" << warlord[i] << QStringLiteral("CSpinEdit%1").arg(i + 1);
    for (int i = 0; i < 7; ++i)
        QTest::addRow("stronghold %d", i + 1) << "Form3" << QStringLiteral("Label%1").arg(i + 1)
                                              << QStringLiteral("CSpinEdit%1").arg(i + 1);
}

void MainWindowTest::fieldsCarryTheirLabels()
{
    QFETCH(QString, window);
    QFETCH(QString, label);
    QFETCH(QString, field);

    EditorSession editor;
    const QWidget *form =
        window == "Form1" ? editor.form() : editor.form()->findChild<QWidget *>(window);
    QVERIFY(form);
    const auto *shown = form->findChild<QLabel *>(label, Qt::FindChildrenRecursively);
    QVERIFY(shown);
    // The buddy is the control a label names. It is checked for null before its object name is
    // read.
    QVERIFY(shown->buddy());
    QCOMPARE(shown->buddy()->objectName(), field);
    // Fields a single label cannot name tell a screen reader their row and column.
    if (window == "Form1")
        for (int n = 2; n <= 7; ++n)
            QVERIFY(!editor.field(n)->accessibleName().isEmpty());
}

void MainWindowTest::allocationFailureEndsWithStatus1_data()
{
    // Number of the allocation that fails, counted from 1. The row names follow the order in which
    // the work areas are requested.
    QTest::addColumn<int>("failingArea");
    QTest::newRow("BusyoData") << 1;
    QTest::newRow("KyotenData") << 2;
    QTest::newRow("ShikinData") << 3;
    QTest::newRow("GunsenData") << 4;
}

void MainWindowTest::allocationFailureEndsWithStatus1()
{
    QFETCH(int, failingArea);
    int calls = 0;
    // Captures the counter by reference, so each request raises the count seen by the test. The
    // request that matches gets null, the others a zeroed block.
    const savedata::WorkAllocator allocate = [&](std::size_t size) -> std::uint8_t * {
        return ++calls == failingArea ? nullptr : new std::uint8_t[size]{};
    };

    QVERIFY(!TForm1::Create(allocate));
    // No further area may be requested after the failure: a failing third area means exactly three
    // calls.
    QCOMPARE(calls, failingArea);
    // The counter has to start from zero again. Left at failingArea, it would be past the match on
    // the next request and RunEditor would not fail.
    calls = 0;
    QCOMPARE(RunEditor(allocate), 1);
    const ShownMessage failed{MessageIcon::Error, AllocFailed};
    // One message from Create and one from RunEditor, both with the same text.
    QCOMPARE(recorder->messages, (QList<ShownMessage>{failed, failed}));
}

void MainWindowTest::startFolderComesFromTheWinePrefix()
{
    const QByteArray previous = qgetenv("WINEPREFIX");
    const QString prefix = dir->filePath("prefix");
    QVERIFY(QDir().mkpath(prefix + "/drive_c/Games/ZOMAR/Data_S"));
    QVERIFY(QDir().mkpath(prefix + "/dosdevices"));
    // The link target is relative to the folder the link lies in, so "c:" resolves to this
    // prefix's own drive_c.
    QVERIFY(QFile::link("../drive_c", prefix + "/dosdevices/c:"));
    QFile registry(prefix + "/system.reg");
    QVERIFY(registry.open(QIODevice::WriteOnly));
    // Escaping happens twice: four backslashes in the source are two in the file, and the registry
    // format reads those as one. The value then means C:\Games\ZOMAR, which leads through the "c:"
    // link to the folder made above; the editor is expected to go on to Data_S below it.
    registry.write("WINE REGISTRY Version 2\n"
                   ";; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
                   "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE]"
                   " 1700000000\n#time=1da0c1a2b3c4d5e\n"
                   "\"Path\"=\"C:\\\\Games\\\\ZOMAR\"\n");
    // Closing writes out what is still buffered, so the editor finds the complete registry.
    registry.close();

    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    {
        EditorSession editor;
        // An empty name plays a dismissed file dialog. The dialog is still asked for, so the
        // folder it would have started in can be read afterwards.
        editor.Load(QString());
        QCOMPARE(QDir(LastStartFolder()).canonicalPath(),
                 QDir(prefix + "/drive_c/Games/ZOMAR/Data_S").canonicalPath());
    }
    // Without the registry there is no path to follow, and the start folder must come out empty
    // instead of keeping the one from the first session.
    QVERIFY(QFile::remove(prefix + "/system.reg"));
    {
        EditorSession editor;
        editor.Load(QString());
        QCOMPARE(LastStartFolder(), QString());
    }
    // The environment belongs to the whole process, and the prefix named in it is about to be
    // deleted.
    qputenv("WINEPREFIX", previous);
    QCOMPARE(recorder->messages.size(), 0);
}

void MainWindowTest::loadShowsFileRostersAndFields()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));

    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    // Only records of the house selected at start appear, under their record numbers in the save,
    // so the numbers have gaps. The record with an empty name is still listed.
    const QList<QStringList> warlords = {
        {"0", "髙山一郎", "80", "5000", "2000", "50"},
        {"3", "ながいなまえだ", "255", "25500", "25500", "2550"},
        {"5", "", "1", "200", "300", "40"},
        {"101", "最後尾", "11", "1200", "1300", "140"},
    };
    QCOMPARE(Rows(editor.warlords()), warlords);
    const QList<QStringList> strongholds = {
        {"0", "霧ヶ谷城", "40", "3000", "2000", "50", "60", "255000", "70000"},
        {"2", "砂丘砦", "1", "200", "300", "4", "5", "6000", "7000"},
        {"61", "端の城", "8", "800", "800", "8", "8", "8000", "8000"},
    };
    QCOMPARE(Rows(editor.strongholds()), strongholds);
    // The treasury first, then the six fleet values in field order.
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));
}

void MainWindowTest::cancelledLoadChangesNothing()
{
    EditorSession editor;
    editor.Load(QString());
    QCOMPARE(editor.form()->windowTitle(), Caption);
    QCOMPARE(editor.warlords()->topLevelItemCount(), 0);

    editor.Load(Write("save.002", StandardSave()));
    // An edit that is not in the file. If the cancelled load read the file again, the field would
    // fall back to 123456.
    editor.field(1)->setValue(99);
    const auto rows = Rows(editor.warlords());
    editor.Load(QString());
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    QCOMPARE(Rows(editor.warlords()), rows);
    QCOMPARE(editor.field(1)->value(), 99);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowTest::failedLoadKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("badFile");
    QTest::addColumn<int>("badSize"); // -1: no such file
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << "save.009" << -1 << OpenFailed;
    // This file can be opened but is too short to be read in full, so it ends in the read error,
    // while the missing file ends in the open error.
    QTest::newRow("ends inside the treasury") << "save.008" << 19367 << ReadFailed;
}

void MainWindowTest::failedLoadKeepsThePreviousFile()
{
    QFETCH(QString, badFile);
    QFETCH(int, badSize);
    QFETCH(QString, message);

    const QString good = Write("save.001", StandardSave());
    const QString bad = dir->filePath(badFile);
    QByteArray badBytes;
    // For -1 nothing is written and badBytes stays empty; the comparison at the end then expects
    // no content at that path either.
    if (badSize >= 0) {
        Write(badFile, TestSave(9, badSize));
        badBytes = ReadAll(bad);
    }

    EditorSession editor;
    editor.Load(good);
    // Taken before the bad load, so the comparison shows that the failure left the rows on screen
    // untouched.
    const auto warlords = Rows(editor.warlords());
    const auto strongholds = Rows(editor.strongholds());
    editor.Load(bad);

    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, message}}));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.warlords()), warlords);
    QCOMPARE(Rows(editor.strongholds()), strongholds);
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    // The editor still holds and names the first file, so the save goes there.
    editor.field(1)->setValue(777);
    editor.Save();
    QCOMPARE(recorder->messages.last(), (ShownMessage{MessageIcon::Information, Written}));
    // 777 is stored as 09 03 00 00. The bad file is compared as well, since the save must not go
    // to the path that failed.
    QCOMPARE(ReadAll(good).mid(TreasuryAt, 4), Int32Le(777));
    QCOMPARE(ReadAll(bad), badBytes);
}

void MainWindowTest::failedFirstLoadLeavesNothingLoaded()
{
    EditorSession editor;
    editor.Load(dir->filePath("save.404"));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, OpenFailed}}));
    QCOMPARE(editor.form()->windowTitle(), Caption);
    // Changing the house normally fills the rosters; with nothing loaded they must stay empty.
    editor.houses()->setCurrentIndex(0);
    QCOMPARE(editor.warlords()->topLevelItemCount(), 0);
    // The save has no file to go to: no second message appears and the missing file is not
    // created.
    editor.Save();
    QCOMPARE(recorder->messages.size(), 1);
    QVERIFY(!QFile::exists(dir->filePath("save.404")));
}

void MainWindowTest::everyHouseHasItsRosters_data()
{
    QTest::addColumn<int>("house");
    for (int house = 1; house <= 22; ++house)
        QTest::addRow("code %d", house) << house;
}

void MainWindowTest::everyHouseHasItsRosters()
{
    QFETCH(int, house);
    EditorSession editor;
    editor.Load(Write("save.001", EveryHouseSave()));
    // Codes start at 1 and indexes at 0. For code 7 the index is already 6, so the selection does
    // not change and that row checks the rosters as the load filled them.
    editor.houses()->setCurrentIndex(house - 1);

    QCOMPARE(RecordIndexes(editor.warlords()), (QList<int>{house + 10, house + 50}));
    QCOMPARE(RecordIndexes(editor.strongholds()), (QList<int>{house, house + 30}));
    // The stored figures 1, 2, 3 and 4 are shown as 1, 200, 300 and 40: the second and third times
    // 100, the fourth times 10.
    QCOMPARE(Rows(editor.warlords()).first(),
             (QStringList{QString::number(house + 10), QStringLiteral("将%1").arg(house), "1",
                          "200", "300", "40"}));
    QCOMPARE(editor.strongholds()->topLevelItem(1)->text(1), QStringLiteral("砦%1").arg(house));
}

void MainWindowTest::editedHouseTextSelectsOnlyAHouseName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("warlords");
    QTest::addColumn<QList<int>>("strongholds");

    QTest::newRow("another house") << "武田家" << QList<int>{1} << QList<int>{4};
    QTest::newRow("back to 織田家") << "織田家" << QList<int>{0, 3, 5, 101} << QList<int>{0, 2, 61};
    // Text that matches no house leaves the previous choice in force. Warlord 7 and an empty
    // stronghold list belong to the house at index 0, which the test selects before typing.
    QTest::newRow("part of a name") << "武田" << QList<int>{7} << QList<int>{};
    QTest::newRow("empty text") << "" << QList<int>{7} << QList<int>{};
}

void MainWindowTest::editedHouseTextSelectsOnlyAHouseName()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, warlords);
    QFETCH(QList<int>, strongholds);

    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    // Moves away from 織田家 first, so that typing that name is a real change.
    editor.houses()->setCurrentIndex(0);
    CommitInto(editor.houses()->lineEdit(), typed);

    QCOMPARE(editor.houses()->currentText(), typed);
    QCOMPARE(editor.houses()->count(), 22);
    QCOMPARE(RecordIndexes(editor.warlords()), warlords);
    QCOMPARE(RecordIndexes(editor.strongholds()), strongholds);
    // An editable combo box by default adds the typed text as a new entry on Return; the count
    // must stay at 22.
    QTest::keyClick(editor.houses()->lineEdit(), Qt::Key_Return);
    QCOMPARE(editor.houses()->count(), 22);
}

void MainWindowTest::droppedFileLoadsAsTheOpenButtonDoes_data()
{
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("taken");

    // A file manager offers a move with Shift held: the window takes a copy all the same.
    QTest::newRow("copy or move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
    // When no copy is on offer, a link is taken rather than refused.
    QTest::newRow("link only") << int(Qt::LinkAction) << int(Qt::LinkAction);
}

void MainWindowTest::droppedFileLoadsAsTheOpenButtonDoes()
{
    QFETCH(int, allowed);
    QFETCH(int, taken);
    const QString path = Write("save.003", StandardSave());
    // One session loads through the dialog and the other by drop, from the same file, so that
    // everything they show can be compared side by side.
    EditorSession opened;
    opened.Load(path);

    EditorSession dropped;
    // Starts as "ignore", so the check below sees a real action only if the drop reported one.
    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(DragAndDrop(dropped.form(), Drag(*dir, {"save.003"}, {}, Qt::DropActions(allowed)),
                        &action));
    QCOMPARE(int(action), taken);
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(dropped.form()->windowTitle(), Caption + " - save.003");
    QCOMPARE(dropped.form()->windowTitle(), opened.form()->windowTitle());
    QCOMPARE(Rows(dropped.warlords()), Rows(opened.warlords()));
    QCOMPARE(Rows(dropped.strongholds()), Rows(opened.strongholds()));
    QCOMPARE(dropped.fieldValues(), opened.fieldValues());

    // The dropped file is the one the editor now holds and saves.
    dropped.field(1)->setValue(31337);
    dropped.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    // 31337 is 0x7A69, so the file holds 69 7A 00 00.
    QCOMPARE(ReadAll(path).mid(TreasuryAt, 4), Int32Le(31337));
}

void MainWindowTest::dropOfAnythingButOneFileDoesNothing_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("allowed");

    const int copy = Qt::CopyAction;
    QTest::newRow("two files") << QStringList{"save.002", "save.003"} << QString() << copy;
    // Two addresses are refused even when both name one file.
    QTest::newRow("the same file twice")
        << QStringList{"save.002", "save.002"} << QString() << copy;
    QTest::newRow("a folder") << QStringList{"."} << QString() << copy;
    QTest::newRow("a file that does not exist") << QStringList{"save.404"} << QString() << copy;
    QTest::newRow("a remote file")
        << QStringList{"https://example.org/save.002"} << QString() << copy;
    QTest::newRow("a path as text") << QStringList() << "save.002" << copy;
    QTest::newRow("nothing") << QStringList() << QString() << copy;
    // In a move the source may remove the original once the drop is taken, so a drag that allows
    // nothing else is refused.
    QTest::newRow("move only") << QStringList{"save.002"} << QString() << int(Qt::MoveAction);
}

void MainWindowTest::dropOfAnythingButOneFileDoesNothing()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, text);
    QFETCH(int, allowed);
    // The files offered hold other records than the one loaded, so a load that should not happen
    // would show in the rosters as well as in the title.
    Write("save.002", EveryHouseSave());
    Write("save.003", EveryHouseSave());
    // The rows are built before init makes the folder, so they can only carry the bare name; the
    // full path is put in here.
    if (text == "save.002")
        text = dir->filePath(text);

    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    const auto warlords = Rows(editor.warlords());
    const auto fields = editor.fieldValues();

    QVERIFY(!DragAndDrop(editor.form(), Drag(*dir, addresses, text, Qt::DropActions(allowed))));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.warlords()), warlords);
    QCOMPARE(editor.fieldValues(), fields);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowTest::dropsAnywhereOnTheWindowReachIt_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("house selector") << "ComboBox1";
    QTest::newRow("treasury field") << "CSpinEdit1";
    QTest::newRow("fleet field") << "CSpinEdit7";
    QTest::newRow("label") << "Label11";
    QTest::newRow("button") << "Button3";
    QTest::newRow("pages") << "PageControl1";
}

void MainWindowTest::dropsAnywhereOnTheWindowReachIt()
{
    QFETCH(QString, control);
    const QString path = Write("save.002", StandardSave());
    EditorSession editor;
    auto *target = editor.form()->findChild<QWidget *>(control);
    QVERIFY(target);
    // The text field inside, if there is one: Qt's fields take dropped text.
    if (auto *line = target->findChild<QLineEdit *>())
        target = line;
    // Kept to show that the drop did not end as text in the house selector. The drag carries the
    // path as text too, which a line edit would otherwise insert.
    const QString houseText = editor.houses()->currentText();

    // File managers also offer the path as text.
    QVERIFY(DragAndDrop(target, Drag(*dir, {"save.002"}, path, Qt::CopyAction)));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    QCOMPARE(editor.houses()->currentText(), houseText);
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));
}

void MainWindowTest::dropJustBeforeClosingLoadsNothing()
{
    Write("save.002", StandardSave());
    EditorSession editor;
    const Drag drag(*dir, {"save.002"}, {}, Qt::CopyAction);
    // The events are sent by hand because DragAndDrop processes the queue at its end, and the load
    // would have run before the window closes.
    const QPoint middle = editor.form()->rect().center();
    QDragEnterEvent enter(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.form(), &enter);
    QDropEvent drop(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.form(), &drop);
    QVERIFY(drop.isAccepted());
    // The window closes while the load is still waiting; the events processed next give that load
    // its turn, and it must do nothing.
    editor.Press("Button4");
    QCoreApplication::processEvents();
    QCOMPARE(editor.form()->windowTitle(), Caption);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowTest::dropWhileAnEditDialogIsOpenLoadsNothing()
{
    Write("save.002", EveryHouseSave());
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    editor.pages()->setCurrentIndex(1);
    // Starts as true, so the test cannot pass merely because the drop was not tried.
    bool taken = true;
    // Set up before the click, because the click opens the dialog and the steps have to run while
    // it is open. ran() confirms afterwards that they did.
    NextModal modal([&](QDialog *dialog) {
        taken = DragAndDrop(editor.form(), Drag(*dir, {"save.002"}, {}, Qt::CopyAction));
        QTest::mouseClick(Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
    });
    ClickRow(editor.warlords(), 0);
    QVERIFY(modal.ran());
    QVERIFY(!taken);
    QCoreApplication::processEvents();
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    // Still the records of the first file; the dropped one would show 17 and 57 for this house.
    QCOMPARE(RecordIndexes(editor.warlords()), (QList<int>{0, 3, 5, 101}));
}

void MainWindowTest::ctrlOLoadsAndCtrlSSaves_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("on 読込") << "Button2";
    QTest::newRow("on 推奨値") << "Button1";
    QTest::newRow("in the house selector") << "ComboBox1";
    QTest::newRow("in the treasury field") << "CSpinEdit1";
    QTest::newRow("in the warlord roster") << "ListView1";
}

void MainWindowTest::ctrlOLoadsAndCtrlSSaves()
{
    QFETCH(QString, focus);
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    auto *target = editor.form()->findChild<QWidget *>(focus);
    QVERIFY(target);
    // A control on a hidden page does not get the focus, so the roster's page is opened first.
    if (focus == "ListView1")
        editor.pages()->setCurrentIndex(1);
    target->setFocus();
    QVERIFY(target->hasFocus());
    const QString houseText = editor.houses()->currentText();

    // Before a load Ctrl+S does nothing, as "書込" does.
    PressKeys(Qt::CTRL | Qt::Key_S);
    QVERIFY(recorder->messages.isEmpty());
    // The answer for the file dialog has to be ready before the key that opens it.
    SetNextFileName(path);
    PressKeys(Qt::CTRL | Qt::Key_O);
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    editor.field(1)->setValue(654321);
    // The focus is placed again, so that the second shortcut also starts from the control under
    // test.
    target->setFocus();
    PressKeys(Qt::CTRL | Qt::Key_S);
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    // 123456 is stored as 40 E2 01 00 and 654321 as F1 FB 09 00: three bytes differ and the fourth
    // is zero in both.
    QCOMPARE(Differences(before, ReadAll(path)),
             (QList<int>{TreasuryAt, TreasuryAt + 1, TreasuryAt + 2}));
    QCOMPARE(ReadAll(path).mid(TreasuryAt, 4), Int32Le(654321));

    // The keys type nothing into the focused control and leave the buttons' texts alone.
    QCOMPARE(editor.houses()->currentText(), houseText);
    QCOMPARE(editor.field(1)->text(), QStringLiteral("654321"));
    QStringList buttons;
    for (const char *name : {"Button2", "Button3", "Button4", "Button1"})
        buttons << Child<QPushButton>(editor.form(), name)->text();
    QCOMPARE(buttons, (QStringList{"読込", "書込", "終了", "推奨値"}));
}

void MainWindowTest::ctrlSInAnEditDialogSavesNothing()
{
    const QString path = Write("save.001", StandardSave());
    EditorSession editor;
    editor.Load(path);
    // An unsaved edit, so that a save slipping through would change the file.
    editor.field(1)->setValue(1);
    const QByteArray before = ReadAll(path);
    editor.pages()->setCurrentIndex(1);
    // The keys go to the control focused while the dialog is open, not to the main window.
    NextModal modal([](QDialog *) { PressKeys(Qt::CTRL | Qt::Key_S); });
    ClickRow(editor.warlords(), 0);
    QVERIFY(modal.ran());
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

void MainWindowTest::saveBeforeAnyLoadDoesNothing()
{
    EditorSession editor;
    // The preset button fills the fields even without a file, so the save that follows would have
    // values to write but no file to put them in.
    editor.Press("Button1");
    editor.Save();
    editor.houses()->setCurrentIndex(2);
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(editor.warlords()->topLevelItemCount(), 0);
    QCOMPARE(editor.strongholds()->topLevelItemCount(), 0);
    QCOMPARE(editor.form()->windowTitle(), Caption);
}

void MainWindowTest::loadThenSaveKeepsEveryByte()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    // Changing the house only changes what is listed; it must leave no trace in the file.
    editor.houses()->setCurrentIndex(12);
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    QCOMPARE(ReadAll(path), before);
}

void MainWindowTest::saveWritesTreasuryAndFleetFields()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    // The new bytes are 04 03 02 01 against 40 E2 01 00 before, so each of the four differs and
    // shows up in the list of changes.
    editor.field(1)->setValue(0x01020304);
    for (int n = 2; n <= 6; ++n)
        editor.field(n)->setValue(100 + n);
    // Typed but not yet interpreted: the save takes what the field shows, brought into range.
    TypeInto(editor.field(7)->findChild<QLineEdit *>(), QStringLiteral("300"));
    editor.Save();

    const QByteArray after = ReadAll(path);
    // The complete list of changed offsets: the six fleet bytes and the four treasury bytes, and
    // nothing outside them.
    QCOMPARE(Differences(before, after),
             (QList<int>{FleetAt, FleetAt + 1, FleetAt + 2, FleetAt + 3, FleetAt + 4, FleetAt + 5,
                         TreasuryAt, TreasuryAt + 1, TreasuryAt + 2, TreasuryAt + 3}));
    QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(0x01020304));
    // 102 to 106 in hexadecimal, then 255, to which the typed 300 was reduced.
    QCOMPARE(after.mid(FleetAt, 6), QByteArray("\x66\x67\x68\x69\x6A\xFF"));
    QCOMPARE(editor.field(7)->text(), QStringLiteral("255"));
}

void MainWindowTest::presetFillsTreasuryAndFleetFields()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    editor.Press("Button1");
    QCOMPARE(editor.fieldValues(), (QList<int>{900000, 20, 20, 20, 20, 20, 20}));
    // The preset changes only the fields; the file keeps its bytes until the save.
    QCOMPARE(ReadAll(path), before);

    editor.Save();
    const QByteArray after = ReadAll(path);
    QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(900000));
    QCOMPARE(after.mid(FleetAt, 6), QByteArray(6, char(20)));
}

void MainWindowTest::enterOnAFocusedButtonPressesIt()
{
    EditorSession editor;
    auto *preset = Child<QPushButton>(editor.form(), "Button1");
    preset->setFocus();
    // Space presses any focused button in Qt, but Return only an auto-default or default one, and
    // Qt turns auto-default on by itself only for buttons in a dialog.
    QTest::keyClick(preset, Qt::Key_Return);
    QCOMPARE(editor.fieldValues(), (QList<int>{900000, 20, 20, 20, 20, 20, 20}));
}

void MainWindowTest::negativeTreasuryShowsAndSavesZero()
{
    TestSave save = StandardSave();
    // The field cannot show a negative amount and settles on 0. Saving writes that 0, so here a
    // load and save without an edit does change the file.
    save.Treasury(-5);
    const QString path = Write("save.001", save);
    EditorSession editor;
    editor.Load(path);
    QCOMPARE(editor.field(1)->text(), QStringLiteral("0"));
    editor.Save();
    QCOMPARE(ReadAll(path).mid(TreasuryAt, 4), Int32Le(0));
}

void MainWindowTest::failedSaveReportsOnlyTheError()
{
    const QString path = Write("save.001", StandardSave());
    EditorSession editor;
    editor.Load(path);
    QFile file(path);
    // Cuts the file after the load, so the regions to be written lie beyond its end.
    QVERIFY(file.resize(100));
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, WriteFailed}}));
    // The failed save must not have lengthened the file.
    QCOMPARE(QFileInfo(path).size(), 100);
}

void MainWindowTest::saveOverAFileChangedSinceLoadAsksFirst_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no keeps the game's file") << false;
    QTest::newRow("yes writes the regions") << true;
}

void MainWindowTest::saveOverAFileChangedSinceLoadAsksFirst()
{
    QFETCH(bool, overwrite);
    const QString path = Write("save.001", StandardSave());
    EditorSession editor;
    editor.Load(path);
    editor.field(1)->setValue(4242);

    // The game writes the file again while the editor holds it.
    QByteArray changed = ReadAll(path);
    // Exclusive-or with a nonzero value changes the byte whatever it held. One change lies outside
    // the regions the editor writes and one inside the treasury.
    changed[20000] = char(changed[20000] ^ 0x5A);
    changed[TreasuryAt] = char(changed[TreasuryAt] ^ 0x01);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(changed), changed.size());
    file.close();

    // The answer must be set before the save, which asks during the call.
    recorder->answer = overwrite;
    editor.Save();
    QCOMPARE(recorder->questions, QStringList{ChangedSinceLoad});
    const QByteArray after = ReadAll(path);
    if (overwrite) {
        QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
        QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(4242));
        // Compared with the game's newer file, not the one loaded: only the treasury differs, so
        // the game's change at 20000 survives. The treasury goes from 41 E2 01 00 to 92 10 00 00,
        // three bytes.
        QCOMPARE(Differences(changed, after),
                 (QList<int>{TreasuryAt, TreasuryAt + 1, TreasuryAt + 2}));
        // What the editor wrote itself is known: the next save asks nothing.
        editor.Save();
        QCOMPARE(recorder->questions.size(), 1);
    } else {
        // Declining is not an error and not a save, so there is no message and the file stays as
        // the game wrote it.
        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(after, changed);
    }
}

void MainWindowTest::saveKeepsABackupOfTheFileAsItWas()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    const QDir backups(StateFolder() + "/zomar-editor/backups");
    // Other tests save too and may have left backups here, so the new one is found by taking away
    // the names present before.
    const QStringList earlier = backups.entryList(QDir::Files);
    editor.field(1)->setValue(1);
    editor.Save();

    QStringList added = backups.entryList(QDir::Files);
    for (const QString &name : earlier)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    // The backup holds the bytes from before the save; the next check makes sure the save really
    // changed the file, or the two could not be told apart.
    QCOMPARE(ReadAll(backups.filePath(added.first())), before);
    QVERIFY(ReadAll(path) != before);
}

void MainWindowTest::backupThatCannotBeMadeStopsTheSave()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    editor.field(1)->setValue(1);
    // A file where the state folder should be: no backup folder can be made.
    const QString blocked = Write("not-a-folder", TestSave(1, 10));
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // The variable now names an ordinary file, and no folder can be created below one.
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));
    editor.Save();
    // Restored right after the save and before the checks, because a failed check leaves the
    // function at once and later tests would keep the blocked folder.
    qputenv("XDG_STATE_HOME", state);

    QCOMPARE(recorder->messages.size(), 1);
    QCOMPARE(recorder->messages.first().icon, MessageIcon::Error);
    QCOMPARE(recorder->messages.first().text, BackupFailed);
    // The backup comes before the writing, so when it fails the file must be untouched.
    QCOMPARE(ReadAll(path), before);
}

void MainWindowTest::quitAsksNothingAndSavesNothing()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    // Makes the window differ from the file, so that a question or a save on quitting would have a
    // cause.
    editor.field(1)->setValue(5);
    editor.Press("Button4");
    QVERIFY(!editor.form()->isVisible());
    QVERIFY(recorder->messages.isEmpty());
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

void MainWindowTest::exceptionInAHandlerIsShownAndTheEditorGoesOn()
{
    QPushButton button;
    Thrower thrower;
    int clicks = 0;
    ConnectHandler(&button, &QPushButton::clicked, &thrower, &Thrower::Fail);
    // This slot is connected second and so runs after the throwing one. Its count of 2 shows that
    // the exception is caught around the handler and does not cut off the rest of the click.
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.click();
    button.click();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, "handler failed"},
                                                      {MessageIcon::Error, "handler failed"}}));
    QCOMPARE(clicks, 2);
}

// Builds the application object the widgets need and runs the tests. The moc output follows
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
