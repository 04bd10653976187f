// The main window as a keyboard, mouse and screen-reader user meets it: Enter on the
// current row, the current row after OK, the wheel, tooltips, Ctrl+Q, the accessible names
// and descriptions, and why a refused load was refused.

#include "tests/ui/MainWindowCase.h"

#include "ui/Application.h"
#include "ui/BundledIcon.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

using namespace testing_support::qtexts;

namespace {

// Finds a window by object name. findChild searches descendants and so cannot return the main form
// itself, which is why "Form1" is answered directly. The callers use the result at once, so the
// name has to match a child of the main form.
QWidget *Window(const EditorSession &editor, const QString &name)
{
    return name == "Form1" ? editor.form() : editor.form()->findChild<QWidget *>(name);
}

// Turns the wheel over a field by whole notches. Qt counts 120 units of angle delta to a notch, so
// steps = 1 sends 120 and raises a spin box by one step, and a negative count turns it down.
void Wheel(QWidget *field, int steps)
{
    const QPointF at = QPointF(field->rect().center());
    QWheelEvent wheel(at, field->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered straight to the field and handled before the call returns, so the caller can read
    // the new value on its next line, with no wait for the event loop.
    QApplication::sendEvent(field, &wheel);
}

} // namespace

// Slots ending in _data build the rows for the test of the same stem, which then runs once per
// row. QFETCH looks a value up by column name and type, so a column renamed in one of the two must
// be renamed in the other.
class DesktopTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void editedRecordStaysCurrentWithNoRowSelected_data();
    void editedRecordStaysCurrentWithNoRowSelected();
    void wheelChangesOnlyTheFocusedField();
    void ctrlQQuitsLikeTheQuitButton();
    void tooltipsNameKeysAndRanges_data();
    void tooltipsNameKeysAndRanges();
    void accessibleNamesAndUnits_data();
    void accessibleNamesAndUnits();
    void rostersAreNamedAndKeepTheirIndexColumn();
    void refusedLoadSaysWhichFileAndWhy_data();
    void refusedLoadSaysWhichFileAndWhy();
    void startFileLoadsAsTheOpenButtonDoes();
    void windowsCarryTheBundledIcon();
    void bundledIconDrawsAsQtsFileIcon_data();
    void bundledIconDrawsAsQtsFileIcon();
};

void DesktopTest::editedRecordStaysCurrentWithNoRowSelected_data()
{
    // The page is a tab index, 1 for the warlords and 2 for the strongholds; the test picks the
    // list from it. The second column is the object name of the dialog button to click.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("ok");
    QTest::newRow("busyo") << 1 << "Button2";
    QTest::newRow("kyoten") << 2 << "Button2";
}

// Opens a record with Enter while no row is selected, accepts the dialog, and checks that the
// record is still current and the selection still empty.
void DesktopTest::editedRecordStaysCurrentWithNoRowSelected()
{
    QFETCH(int, page);
    QFETCH(QString, ok);

    const QString path = Write("save.001", StandardSave());
    EditorSession editor;
    editor.Load(path);
    editor.pages()->setCurrentIndex(page);
    QTreeWidget *list = page == 1 ? editor.busyoList() : editor.kyotenList();
    // Three rows are needed: the Down key goes from row 0 to row 1, which is edited, and a last
    // Down goes on to row 2.
    QVERIFY(list->topLevelItemCount() >= 3);
    // Kept as the text of the index column and not as an item pointer, so the comparison after OK
    // holds even if the list has built new items by then.
    const QString second = list->topLevelItem(1)->text(0);

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    // Drops the selection but leaves the current item in place. Enter therefore has to act on the
    // current row, since there is no selected one to fall back on.
    list->clearSelection();
    // Has to exist before Return is pressed: a modal dialog can hold up the key click until it is
    // closed, and this handler is what closes it. The name is captured by reference, which is fine
    // because it outlives the handler.
    NextModal modal([&ok](QDialog *dialog) {
        QTest::mouseClick(Child<QPushButton>(dialog, ok.toLatin1().constData()), Qt::LeftButton);
    });
    QTest::keyClick(list, Qt::Key_Return);
    // Without this check a dialog that never opened would go unnoticed, because the current row
    // and the empty selection below would be just as they were before Return.
    QVERIFY(modal.ran());

    QVERIFY(list->selectedItems().isEmpty());
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), second);
    // The keyboard goes on from the edited record.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), list->topLevelItem(2));
}

void DesktopTest::wheelChangesOnlyTheFocusedField()
{
    EditorSession editor;
    TCSpinEdit *fleet = editor.field(2);
    // Focus is put on a neighbouring field first, so the first turn of the wheel surely meets a
    // fleet field without it.
    editor.field(3)->setFocus();
    Wheel(fleet, 1);
    QCOMPARE(fleet->value(), 0);
    fleet->setFocus();
    // The same turn again, now with focus: 0 becomes 1. As the value was still 0 before, the
    // change comes from this turn alone.
    Wheel(fleet, 1);
    QCOMPARE(fleet->value(), 1);
}

void DesktopTest::ctrlQQuitsLikeTheQuitButton()
{
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    editor.Load(path);
    // Leaves an unsaved edit behind, so the unchanged bytes below show that quitting does not
    // write it and the empty message list that it reports nothing.
    editor.field(1)->setValue(5);
    // Sent to the form and not to a field, so the key has to work as a shortcut of the window.
    QTest::keyClick(editor.form(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!editor.form()->isVisible());
    QCOMPARE(ReadAll(path), before);
    QCOMPARE(recorder->messages.size(), 0);
}

void DesktopTest::tooltipsNameKeysAndRanges_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("named");

    QTest::newRow("load") << "Form1"
                          << "Button2"
                          << "Ctrl+O";
    QTest::newRow("save") << "Form1"
                          << "Button3"
                          << "Ctrl+S";
    QTest::newRow("quit") << "Form1"
                          << "Button4"
                          << "Ctrl+Q";
    // The treasury takes four bytes in the save as a signed number, hence the upper end of
    // 2147483647; the other fields listed here stop at 255, what one byte holds.
    QTest::newRow("treasury") << "Form1"
                              << "CSpinEdit1"
                              << "0～2147483647";
    QTest::newRow("fleet") << "Form1"
                           << "CSpinEdit7"
                           << "0～255";
    QTest::newRow("busyo") << "Form2"
                           << "CSpinEdit4"
                           << "0～255";
    QTest::newRow("kyoten") << "Form3"
                            << "CSpinEdit7"
                            << "0～255";
}

void DesktopTest::tooltipsNameKeysAndRanges()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, named);

    EditorSession editor;
    // No save is loaded here, so the tooltips have to be there as soon as the window is made.
    const auto *widget = Window(editor, window)->findChild<QWidget *>(control);
    QVERIFY(widget);
    // Looks for a part of the text, leaving the rest of the tooltip free to change; on failure the
    // whole tooltip is printed.
    QVERIFY2(widget->toolTip().contains(named), qPrintable(widget->toolTip()));
}

void DesktopTest::accessibleNamesAndUnits_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");

    // The common end of the byte fields' descriptions. A field with a unit puts it in front, so
    // the first fleet field reads "単位 ×10隻、0～255 の整数", while 戦闘能力 and 城強度 have this text alone.
    // The + binds tighter than <<, so each sum goes in as one cell.
    const QString bytes = QStringLiteral("0～255 の整数");
    QTest::newRow("treasury") << "Form1"
                              << "CSpinEdit1"
                              << "資金"
                              << "単位 貫、0～2147483647 の整数";
    QTest::newRow("fleet first") << "Form1"
                                 << "CSpinEdit2"
                                 << "コウラギ 木船/鉄砲"
                                 << "単位 ×10隻、" + bytes;
    // Where a row ends and the next begins: a field named by the wrong row or column shows.
    QTest::newRow("fleet first row end") << "Form1"
                                         << "CSpinEdit4"
                                         << "コウラギ 鉄船/大筒"
                                         << "単位 ×10隻、" + bytes;
    // The six fleet fields run row by row, three to a ship: CSpinEdit2 to 4 are コウラギ, 5 to 7 are
    // ヒヅメロ. A count that is off by one shows up between 4 and 5.
    QTest::newRow("fleet second row start") << "Form1"
                                            << "CSpinEdit5"
                                            << "ヒヅメロ 木船/鉄砲"
                                            << "単位 ×10隻、" + bytes;
    QTest::newRow("fleet last") << "Form1"
                                << "CSpinEdit7"
                                << "ヒヅメロ 鉄船/大筒"
                                << "単位 ×10隻、" + bytes;
    QTest::newRow("combat") << "Form2"
                            << "CSpinEdit1"
                            << "戦闘能力" << bytes;
    QTest::newRow("troops") << "Form2"
                            << "CSpinEdit2"
                            << "兵数"
                            << "単位 ×100人、" + bytes;
    QTest::newRow("cannons") << "Form2"
                             << "CSpinEdit4"
                             << "大筒数"
                             << "単位 ×10門、" + bytes;
    QTest::newRow("strength") << "Form3"
                              << "CSpinEdit1"
                              << "城強度" << bytes;
    QTest::newRow("income") << "Form3"
                            << "CSpinEdit6"
                            << "年収"
                            << "単位 ×1000貫、" + bytes;
    QTest::newRow("population") << "Form3"
                                << "CSpinEdit7"
                                << "人口"
                                << "単位 ×1000人、" + bytes;
}

void DesktopTest::accessibleNamesAndUnits()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QString, description);

    EditorSession editor;
    QWidget *widget = Window(editor, window)->findChild<QWidget *>(field);
    QVERIFY(widget);
    // Asks for what a screen reader would be given. Qt keeps and frees the interface, so the test
    // must not delete it.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    // Compared whole, unlike the tooltips: an extra or missing word in the name or description
    // fails the test.
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void DesktopTest::rostersAreNamedAndKeepTheirIndexColumn()
{
    const QString path = Write("save.001", StandardSave());
    EditorSession editor;
    editor.Load(path);
    for (const auto &[list, name] : {std::pair{editor.busyoList(), QStringLiteral("武将一覧")},
                                     std::pair{editor.kyotenList(), QStringLiteral("拠点一覧")}}) {
        // Only the shown page's roster has laid out its rows.
        editor.pages()->setCurrentWidget(list->parentWidget());
        // Lets the page switch and the layout it causes take effect before the table is asked for
        // its cells.
        QCoreApplication::processEvents();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QAccessibleTableInterface *table = accessible->tableInterface();
        QVERIFY(table);
        // The index column counts here although it is 0 pixels wide. If it were taken out of the
        // table, the first cell of a row would be some other column.
        QCOMPARE(table->columnCount(), list->columnCount());
        // Tools read the record number from the first cell of a row.
        QAccessibleInterface *cell = table->cellAt(0, 0);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), list->topLevelItem(0)->text(0));
        QCOMPARE(list->columnWidth(0), 0);
    }
}

void DesktopTest::refusedLoadSaysWhichFileAndWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reason");

    // The two numbers are the bytes found and the bytes needed; the test writes a file of exactly
    // 100. A short file and a pipe count as failed reads, a missing file and a folder as failed
    // opens.
    QTest::newRow("too short") << "short" << ReadFailed << "短すぎます（100 / 19368 バイト）";
    QTest::newRow("not found") << "missing" << OpenFailed << "が見つかりません";
    QTest::newRow("folder") << "folder" << OpenFailed
                            << "フォルダーで、通常のファイルではありません";
    QTest::newRow("pipe") << "fifo" << ReadFailed
                          << "名前付きパイプで、通常のファイルではありません";
}

void DesktopTest::refusedLoadSaysWhichFileAndWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, reason);

    const QString path = dir->filePath("save.001");
    // Each kind puts something different at the same path. "missing" matches no branch, so nothing
    // is created and the path stays empty.
    if (kind == "short")
        TestSave(1, 100).WriteTo(path);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // The file is named by its full path, the home as "~".
    const QByteArray home = qgetenv("HOME");
    // With the test's own folder as home, the full path of the file shortens to "~/save.001",
    // whatever the folder is called on this machine.
    qputenv("HOME", QFile::encodeName(dir->path()));
    EditorSession editor;
    editor.Load(path);
    // Put back before the first check, because a failing QCOMPARE returns from the function and
    // would leave the changed home to the tests that follow.
    qputenv("HOME", home);
    // Comes before first(), which must not be called on an empty list.
    QCOMPARE(recorder->messages.size(), 1);
    const ShownMessage shown = recorder->messages.first();
    // Equality covers the icon and the main message but not the informative text: the expected
    // value has none, while the next lines need one. That text is therefore checked on its own.
    QCOMPARE(shown, (ShownMessage{MessageIcon::Error, message}));
    QVERIFY2(shown.informative.startsWith("「~/save.001」"), qPrintable(shown.informative));
    QVERIFY2(shown.informative.contains(reason), qPrintable(shown.informative));
}

void DesktopTest::startFileLoadsAsTheOpenButtonDoes()
{
    const QString path = Write("save.001", StandardSave());
    EditorSession viaButton;
    viaButton.Load(path);
    EditorSession atStart;
    // The same file goes through the start-up path in a second window, and title, both lists and
    // fields are compared with the window that used the button.
    atStart.form()->LoadAtStart(path);
    QCOMPARE(atStart.form()->windowTitle(), viaButton.form()->windowTitle());
    QCOMPARE(Rows(atStart.busyoList()), Rows(viaButton.busyoList()));
    QCOMPARE(Rows(atStart.kyotenList()), Rows(viaButton.kyotenList()));
    QCOMPARE(atStart.fieldValues(), viaButton.fieldValues());

    // A refused file is reported the same way.
    atStart.form()->LoadAtStart(dir->filePath("save.404"));
    viaButton.Load(dir->filePath("save.404"));
    QCOMPARE(recorder->messages.size(), 2);
    // Both windows report to the one recorder, so entry 0 is the refusal at start and entry 1 the
    // one by the button.
    QCOMPARE(recorder->messages[0], recorder->messages[1]);
    QCOMPARE(recorder->messages[0].informative, recorder->messages[1].informative);
}

void DesktopTest::windowsCarryTheBundledIcon()
{
    // Runs before the window is made, so that the window is built with the application already set
    // up.
    SetUpApplication();
    EditorSession editor;
    // No icon theme offscreen: what shows is the icon drawn with the program. The main window's
    // own, so that X11 is not handed the application's first; its dialogs take it from it.
    QVERIFY(editor.form()->testAttribute(Qt::WA_SetWindowIcon));
    const QList<QDialog *> dialogs = editor.form()->findChildren<QDialog *>();
    // Keeps the loop below from passing on an empty list with nothing compared.
    QVERIFY(dialogs.size() >= 2);
    for (const QWidget *window : dialogs) {
        const QList<QSize> sizes = window->windowIcon().availableSizes();
        QCOMPARE(sizes, editor.form()->windowIcon().availableSizes());
    }
    const QList<QSize> sizes = editor.form()->windowIcon().availableSizes();
    for (const int size : {16, 32, 48, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    const QImage small = editor.form()->windowIcon().pixmap(16, 16).toImage();
    QCOMPARE(small.size(), QSize(16, 16));
    // Drawn, not blank: the SVG's ground is opaque in the middle.
    QCOMPARE(qAlpha(small.pixel(8, 8)), 255);
}

void DesktopTest::bundledIconDrawsAsQtsFileIcon_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QIcon::Mode>("mode");
    QTest::addColumn<QIcon::State>("state");
    const auto normal = QIcon::Normal;
    const auto off = QIcon::Off;
    // The rows differ in how the wanted size relates to the pictures at hand. In 40×20, for one, a
    // square picture can fill no more than 20×20. The last four ask for a mode or state for which
    // the reference icon has no file of its own, so it must derive the picture from the normal
    // one.
    QTest::newRow("a file's own size") << QSize(16, 16) << normal << off;
    QTest::newRow("between two files") << QSize(20, 20) << normal << off;
    QTest::newRow("just over a file") << QSize(33, 33) << normal << off;
    QTest::newRow("largest file") << QSize(256, 256) << normal << off;
    QTest::newRow("over the largest, never scaled up") << QSize(300, 300) << normal << off;
    QTest::newRow("not square") << QSize(40, 20) << normal << off;
    QTest::newRow("disabled") << QSize(32, 32) << QIcon::Disabled << off;
    QTest::newRow("selected") << QSize(48, 48) << QIcon::Selected << off;
    QTest::newRow("active") << QSize(24, 24) << QIcon::Active << off;
    QTest::newRow("on state") << QSize(64, 64) << normal << QIcon::On;
}

// The icon built into the program draws as Qt's file icon of the PNG files it was decoded from.
void DesktopTest::bundledIconDrawsAsQtsFileIcon()
{
    QFETCH(QSize, size);
    QFETCH(QIcon::Mode, mode);
    QFETCH(QIcon::State, state);
    SetUpApplication();
    const QIcon bundled = BundledIcon(EditorIconPictures());
    // The reference: Qt's own icon, given the same sides as PNG files from the build folder. The
    // files are added for the normal mode and off state, the defaults of addFile.
    QIcon eager;
    for (const IconPicture &picture : EditorIconPictures())
        eager.addFile(QStringLiteral(ZOMAR_BUILT_ICON_DIR "/%1.png").arg(picture.side),
                      QSize(picture.side, picture.side));
    // Makes sure that the reference holds several sizes, since two empty icons would agree on
    // their sizes as well.
    QVERIFY(eager.availableSizes().size() > 2);
    QCOMPARE(bundled.availableSizes(mode, state), eager.availableSizes(mode, state));
    QCOMPARE(bundled.actualSize(size, mode, state), eager.actualSize(size, mode, state));
    // The same picture: a file's own size is kept unpremultiplied, as X11 takes it.
    const QImage drawn = bundled.pixmap(size, mode, state).toImage();
    QVERIFY(!drawn.isNull());
    const QImage expected = eager.pixmap(size, mode, state).toImage();
    // QImage treats images of different pixel formats as unequal even when they look the same, so
    // the drawn one is first brought to the format of the reference.
    QCOMPARE(drawn.convertToFormat(expected.format()), expected);
}

QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
