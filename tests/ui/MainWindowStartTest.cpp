// Form1 as a player meets it at start and leaves it: the state at start, font, frames,
// columns, tab order and labels, a failed start, the Wine prefix's folder, quitting, and a
// handler that fails.

#include "tests/support/GamePrefix.h"
#include "tests/ui/MainWindowCase.h"

#include "ui/FileDialog.h"
#include "ui/Window.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <stdexcept>

using namespace testing_support::qtexts;

namespace {

// Gives the last test a handler that throws. Fail is passed by member pointer, so it need not be a
// declared slot and the class needs no Q_OBJECT; its text is what the test expects back in the
// message.
class Thrower : public QObject
{
public:
    void Fail() { throw std::runtime_error("handler failed"); }
};

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in _data supplies
// the rows for the slot it is named after. The window tests build their own EditorSession, so an
// edit made in one does not reach the next; the allocation and handler tests need no session.
class MainWindowStartTest : public MainWindowCase
{
    Q_OBJECT

private slots:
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
    void quitAsksNothingAndSavesNothing();
    void exceptionInAHandlerIsShownAndTheEditorGoesOn();
};

void MainWindowStartTest::startUpState()
{
    EditorSession editor;
    QCOMPARE(editor.form()->windowTitle(), Caption);
    // Indexes run from 0 to 21, so the texts at 0 and 21 pin both ends of the list and the one at
    // 19 a place between them.
    QCOMPARE(editor.houses()->count(), 22);
    QCOMPARE(editor.houses()->itemText(0), QStringLiteral("朝廷"));
    QCOMPARE(editor.houses()->itemText(19), QStringLiteral("長宗我部"));
    QCOMPARE(editor.houses()->itemText(21), QStringLiteral("島津家"));
    QCOMPARE(editor.houses()->currentIndex(), 6);
    QCOMPARE(editor.houses()->currentText(), QStringLiteral("織田家"));
    QVERIFY(editor.houses()->isEditable());
    QCOMPARE(editor.houses()->maxVisibleItems(), 22);
    QCOMPARE(editor.pages()->currentIndex(), 0);
    // Gathering all captions before comparing checks number and order at once: an extra, missing
    // or moved tab makes the lists differ.
    QStringList captions;
    for (int i = 0; i < editor.pages()->count(); ++i)
        captions << editor.pages()->tabText(i);
    QCOMPARE(captions, (QStringList{"資金/軍船", "武将", "拠点"}));
    QCOMPARE(editor.fieldValues(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
    // The first field reaches the largest signed 32-bit number, the other six the largest value
    // one byte can hold.
    QCOMPARE(editor.field(1)->maximum(), 2147483647);
    for (int n = 2; n <= 7; ++n)
        QCOMPARE(editor.field(n)->maximum(), 255);
    QCOMPARE(editor.busyoList()->topLevelItemCount(), 0);
    QCOMPARE(editor.kyotenList()->topLevelItemCount(), 0);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowStartTest::windowsFontAndFrames()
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
        // Form1 is the root of the search and a child search does not return its own root, so it
        // is taken directly; the other two are looked up below it.
        QWidget *window = QString(expected.name) == "Form1"
                              ? editor.form()
                              : Child<QWidget>(editor.form(), expected.name);
        QVERIFY2(window, expected.name);
        QCOMPARE(window->windowTitle(), expected.caption);
        QCOMPARE(window->size(), expected.size);
        // Minimum, maximum and current size being equal is what makes the frame fixed.
        QCOMPARE(window->minimumSize(), expected.size);
        QCOMPARE(window->maximumSize(), expected.size);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->font().pixelSize(), 12);
        if (window != editor.form())
            QVERIFY(!window->isVisible());
    }
    QVERIFY(editor.form()->windowFlags() & Qt::WindowMinimizeButtonHint);

    // QFontInfo tells which font was really matched. Without IPAGothic another family answers, so
    // the test skips here, after the checks that do not depend on the installed font.
    if (QFontInfo(QFont(QStringLiteral("IPAGothic"))).family() != QStringLiteral("IPAGothic"))
        QSKIP("IPAGothic (fonts-ipafont-gothic) is not installed");
    const QFontInfo shown(editor.form()->font());
    QCOMPARE(shown.family(), QStringLiteral("IPAGothic"));
    QCOMPARE(shown.pixelSize(), 12);
}

void MainWindowStartTest::rosterColumns()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    struct Expected
    {
        QTreeWidget *list;
        QStringList headers;
        QList<int> widths;
    };
    const Expected lists[] = {
        {editor.busyoList(),
         {"番号", "武将名", "戦闘", "兵数", "鉄砲", "大筒"},
         {0, 112, 36, 50, 50, 50}},
        {editor.kyotenList(),
         {"番号", "拠点名", "強度", "兵数", "鉄砲", "兵糧", "石高", "年収", "人口"},
         {0, 90, 36, 50, 50, 36, 36, 50, 50}},
    };
    for (const Expected &expected : lists) {
        QTreeWidget *list = expected.list;
        // The column count is compared first because the loop below uses it to index headers and
        // widths; a longer roster would read past their ends.
        QCOMPARE(list->columnCount(), expected.headers.size());
        QVERIFY(list->topLevelItemCount() > 0);
        for (int c = 0; c < list->columnCount(); ++c) {
            QCOMPARE(list->headerItem()->text(c), expected.headers[c]);
            QCOMPARE(list->columnWidth(c), expected.widths[c]);
            const Qt::Alignment horizontal = c == 0 ? Qt::AlignLeft : Qt::AlignHCenter;
            // The mask drops the vertical part of the alignment, so only left or centre counts.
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

void MainWindowStartTest::rosterHeadersAreLaidOutWhenFirstShown_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::newRow("before any load") << false;
    QTest::newRow("after a load") << true;
}

// The widths are set before the window exists; the header still gets its height and the rows
// their place under it once a roster's page is first shown.
void MainWindowStartTest::rosterHeadersAreLaidOutWhenFirstShown()
{
    QFETCH(bool, loaded);
    EditorSession editor;
    if (loaded)
        editor.Load(Write("save.001", StandardSave()));
    editor.form()->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.form()));
    for (QTreeWidget *list : {editor.busyoList(), editor.kyotenList()}) {
        // The page is the roster's parent. A page that is not current is hidden, and its header
        // would fail the visibility check, so each is brought to the front and its pending layout
        // events are run before measuring.
        editor.pages()->setCurrentWidget(list->parentWidget());
        QCoreApplication::processEvents();
        const QHeaderView *header = list->header();
        QVERIFY(header->isVisible());
        QVERIFY(header->height() > 0);
        QCOMPARE(header->height(), header->sizeHint().height());
        QCOMPARE(header->width(), list->viewport()->width());
        // A rectangle's bottom is its last row of pixels: a header at top 1 with height 20 has
        // bottom 20, so the rows must start at 21.
        QCOMPARE(list->viewport()->geometry().top(), header->geometry().bottom() + 1);
        // Running sum of the widths. For the first roster the columns start at 0, 0, 112, 148, 198
        // and 248, and the sum ends at 298; column 0 has no width, so column 1 starts at the same
        // place.
        int left = 0;
        for (int c = 0; c < list->columnCount(); ++c) {
            QCOMPARE(header->sectionViewportPosition(c), left);
            left += list->columnWidth(c);
        }
        QVERIFY(left > 0);
    }
}

void MainWindowStartTest::tabOrderWalk()
{
    EditorSession editor;
    QCOMPARE(FocusedControl(), QStringLiteral("Button2"));
    // Thirteen steps lead back to Button2, so the walk closes its ring. It runs on the first page,
    // which is why no roster appears in it.
    QCOMPARE(WalkTab(13), (QStringList{"Button3", "Button4", "ComboBox1", "PageControl1", "Button1",
                                       "CSpinEdit1", "CSpinEdit2", "CSpinEdit3", "CSpinEdit4",
                                       "CSpinEdit5", "CSpinEdit6", "CSpinEdit7", "Button2"}));
}

void MainWindowStartTest::fieldsCarryTheirLabels_data()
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
    const QStringList busyo = {"Label1", "Label2", "Label3", "Label4"};
    // Label and field share a number in these windows: i = 0 gives the row "warlord 1" with Label1
    // and CSpinEdit1. The window belongs in the row because the same names occur in more than one
    // window.
    for (int i = 0; i < busyo.size(); ++i)
        QTest::addRow("warlord %d", i + 1)
            << "Form2" << busyo[i] << QStringLiteral("CSpinEdit%1").arg(i + 1);
    for (int i = 0; i < 7; ++i)
        QTest::addRow("stronghold %d", i + 1) << "Form3" << QStringLiteral("Label%1").arg(i + 1)
                                              << QStringLiteral("CSpinEdit%1").arg(i + 1);
}

void MainWindowStartTest::fieldsCarryTheirLabels()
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
    // A label without a buddy returns null here, and the next line would follow it.
    QVERIFY(shown->buddy());
    QCOMPARE(shown->buddy()->objectName(), field);
    // Fields a single label cannot name tell a screen reader their row and column.
    if (window == "Form1")
        for (int n = 2; n <= 7; ++n)
            QVERIFY(!editor.field(n)->accessibleName().isEmpty());
}

void MainWindowStartTest::allocationFailureEndsWithStatus1_data()
{
    QTest::addColumn<int>("failingArea");
    QTest::newRow("BusyoData") << 1;
    QTest::newRow("KyotenData") << 2;
    QTest::newRow("ShikinData") << 3;
    QTest::newRow("GunsenData") << 4;
}

void MainWindowStartTest::allocationFailureEndsWithStatus1()
{
    QFETCH(int, failingArea);
    int calls = 0;
    // Counts its calls and returns null on the chosen one; other calls get a zeroed block. The
    // counter is captured by reference so that the test can read and reset it.
    const savedata::WorkAllocator allocate = [&](std::size_t size) -> std::uint8_t * {
        return ++calls == failingArea ? nullptr : new std::uint8_t[size]{};
    };

    QVERIFY(!TForm1::Create(allocate));
    // Creation must stop at the first failure: with failingArea 2 there are exactly two calls and
    // no third.
    QCOMPARE(calls, failingArea);
    // Without the reset the count would already stand at failingArea, the next call would pass it,
    // and RunEditor would meet no failure. Each of the two attempts adds one message.
    calls = 0;
    QCOMPARE(RunEditor(allocate), 1);
    const ShownMessage failed{MessageIcon::Error, AllocFailed};
    QCOMPARE(recorder->messages, (QList<ShownMessage>{failed, failed}));
}

void MainWindowStartTest::startFolderComesFromTheWinePrefix()
{
    const QByteArray previous = qgetenv("WINEPREFIX");
    const QString prefix = dir->filePath("prefix");
    const QString saves = QtPath(testing_support::MakeGamePrefix(FsPath(prefix)));

    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    {
        EditorSession editor;
        editor.Load(QString());
        // Canonical paths resolve symbolic links, so two routes to the same folder compare equal.
        QCOMPARE(QDir(LastStartFolder()).canonicalPath(), QDir(saves).canonicalPath());
    }
    // With the registry file gone the editor has no folder to offer. The first session has ended
    // with its block, so the second starts afresh.
    QVERIFY(QFile::remove(prefix + "/system.reg"));
    {
        EditorSession editor;
        editor.Load(QString());
        QCOMPARE(LastStartFolder(), QString());
    }
    // Later tests share this process, and the variable must not go on naming this test's temporary
    // folder.
    qputenv("WINEPREFIX", previous);
    QCOMPARE(recorder->messages.size(), 0);
}

void MainWindowStartTest::quitAsksNothingAndSavesNothing()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    // Leaves an unsaved edit behind, so that quitting has something to ask about or write.
    editor.field(1)->setValue(5);
    editor.Press("Button4");
    QVERIFY(!editor.form()->isVisible());
    QVERIFY(recorder->messages.isEmpty());
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

void MainWindowStartTest::exceptionInAHandlerIsShownAndTheEditorGoesOn()
{
    QPushButton button;
    Thrower thrower;
    int clicks = 0;
    ConnectHandler(&button, &QPushButton::clicked, &thrower, &Thrower::Fail);
    // Connected after the throwing handler, and Qt calls slots in the order they were connected. A
    // count of 2 therefore shows that the exception stopped neither the slots after it nor the
    // second click.
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    button.click();
    button.click();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, "handler failed"},
                                                      {MessageIcon::Error, "handler failed"}}));
    QCOMPARE(clicks, 2);
}

// Supplies main with an application object. The moc output is included below because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(MainWindowStartTest)
#include "MainWindowStartTest.moc"
