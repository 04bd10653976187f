// Form1 taking a save dropped on it, and the keys that load and save (Ctrl+O, Ctrl+S).

#include "tests/ui/MainWindowCase.h"

#include "ui/FileDialog.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace testing_support::qtexts;

namespace {

// What a drag over the window carries: addresses (a name in the test's folder, "." for the
// folder itself, or a full address), plain text, and the actions the source allows.
struct Drag
{
    // The events sent for a drag only point at this data, so the Drag must outlive them. QMimeData
    // cannot be copied, which is why a Drag is handed on by reference.
    QMimeData data;
    Qt::DropActions actions;
    Drag(const QtTempFolder &dir, const QStringList &addresses, const QString &text,
         Qt::DropActions allowed)
        : actions(allowed)
    {
        // An address with a colon is taken as a full URL. Any other becomes a local file URL in
        // the test's folder, whether or not such a file exists.
        QList<QUrl> urls;
        for (const QString &address : addresses)
            urls << (address.contains(':') ? QUrl(address)
                                           : QUrl::fromLocalFile(dir.filePath(address)));
        // With no addresses the URL format is left out altogether, so the text-only and the empty
        // drag carry no URL list, not an empty one.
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
    const QPoint middle = control->rect().center();
    // The entry has to go first: Qt hands a drop to the widget that accepted the entry, and
    // without one the drop reaches nobody.
    QDragEnterEvent enter(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(control, &enter);
    // Sent even after a refused entry; the result at the end needs both events accepted.
    QDropEvent drop(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(control, &drop);
    if (action)
        *action = drop.dropAction();
    // The load is queued by the drop and not done inside it, so without this a caller would still
    // see the window as it was before.
    QCoreApplication::processEvents();
    // A window that refuses at the entry shows the refusal while the drag is over it.
    return enter.isAccepted() && drop.isAccepted();
}

// Sends the keys to whichever widget has the focus at that moment: a control of Form1, or one in
// an edit dialog while that is open. Some widget must have the focus first, which the callers see
// to with setFocus or by opening a dialog.
void PressKeys(QKeyCombination keys)
{
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
}

} // namespace

// Qt Test finds the tests through their private slots, so a new one must be declared there. A
// function with a partner ending in _data runs once for each row the partner adds, with init
// before and cleanup after each row, so that rows share no files.
class MainWindowDropTest : public MainWindowCase
{
    Q_OBJECT

private slots:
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
};

void MainWindowDropTest::droppedFileLoadsAsTheOpenButtonDoes_data()
{
    // The actions travel as plain int, a type Qt Test can already store and print; the test turns
    // them back into Qt::DropActions.
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("taken");

    // A file manager offers a move with Shift held: the window takes a copy all the same.
    QTest::newRow("copy or move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
    // A source that allows no copy is still taken if it offers a link. A move alone is refused, as
    // the "move only" row of the next test expects.
    QTest::newRow("link only") << int(Qt::LinkAction) << int(Qt::LinkAction);
}

void MainWindowDropTest::droppedFileLoadsAsTheOpenButtonDoes()
{
    QFETCH(int, allowed);
    QFETCH(int, taken);
    const QString path = Write("save.003", StandardSave());
    // Two editors take the same file, one through Load and one through the drop, and must end up
    // showing the same.
    EditorSession opened;
    opened.Load(path);

    EditorSession dropped;
    Qt::DropAction action = Qt::IgnoreAction;
    QVERIFY(DragAndDrop(dropped.form(), Drag(*dir, {"save.003"}, {}, Qt::DropActions(allowed)),
                        &action));
    QCOMPARE(int(action), taken);
    QVERIFY(recorder->messages.isEmpty());
    // The caption is checked against fixed text first, since two editors that had both loaded
    // nothing would also agree with each other.
    QCOMPARE(dropped.form()->windowTitle(), Caption + " - save.003");
    QCOMPARE(dropped.form()->windowTitle(), opened.form()->windowTitle());
    QCOMPARE(Rows(dropped.busyoList()), Rows(opened.busyoList()));
    QCOMPARE(Rows(dropped.kyotenList()), Rows(opened.kyotenList()));
    QCOMPARE(dropped.fieldValues(), opened.fieldValues());

    // The dropped file is the one the editor now holds and saves.
    dropped.field(1)->setValue(31337);
    dropped.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    QCOMPARE(ReadAll(path).mid(TreasuryAt, 4), Int32Le(31337));
}

void MainWindowDropTest::dropOfAnythingButOneFileDoesNothing_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("allowed");

    const int copy = Qt::CopyAction;
    QTest::newRow("two files") << QStringList{"save.002", "save.003"} << QString() << copy;
    // Two addresses are refused even when they name one file, so duplicates must not be merged
    // before they are counted.
    QTest::newRow("the same file twice")
        << QStringList{"save.002", "save.002"} << QString() << copy;
    QTest::newRow("a folder") << QStringList{"."} << QString() << copy;
    // No test row writes save.404. The refusal has to come from the drop itself and not from a
    // failed load, because the test also expects that no message is shown.
    QTest::newRow("a file that does not exist") << QStringList{"save.404"} << QString() << copy;
    QTest::newRow("a remote file")
        << QStringList{"https://example.org/save.002"} << QString() << copy;
    QTest::newRow("a path as text") << QStringList() << "save.002" << copy;
    QTest::newRow("nothing") << QStringList() << QString() << copy;
    QTest::newRow("move only") << QStringList{"save.002"} << QString() << int(Qt::MoveAction);
}

void MainWindowDropTest::dropOfAnythingButOneFileDoesNothing()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, text);
    QFETCH(int, allowed);
    // Both files exist and hold other rosters than save.001, so a wrongly loaded one would show:
    // two busyo rows for the selected house where the standard save gives four.
    Write("save.002", EveryHouseSave());
    Write("save.003", EveryHouseSave());
    // The path can only be completed here: Qt Test calls the _data function before init, when
    // there is no folder yet.
    if (text == "save.002")
        text = dir->filePath(text);

    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    const auto busyoList = Rows(editor.busyoList());
    const auto fields = editor.fieldValues();

    QVERIFY(!DragAndDrop(editor.form(), Drag(*dir, addresses, text, Qt::DropActions(allowed))));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.busyoList()), busyoList);
    QCOMPARE(editor.fieldValues(), fields);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowDropTest::dropsAnywhereOnTheWindowReachIt_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("house selector") << "ComboBox1";
    QTest::newRow("treasury field") << "CSpinEdit1";
    QTest::newRow("fleet field") << "CSpinEdit7";
    QTest::newRow("label") << "Label11";
    QTest::newRow("button") << "Button3";
    QTest::newRow("pages") << "PageControl1";
}

void MainWindowDropTest::dropsAnywhereOnTheWindowReachIt()
{
    QFETCH(QString, control);
    const QString path = Write("save.002", StandardSave());
    EditorSession editor;
    // findChild returns null for an unknown name, and the QVERIFY then ends this row before the
    // pointer is used.
    auto *target = editor.form()->findChild<QWidget *>(control);
    QVERIFY(target);
    // The text field inside, if there is one: Qt's fields take dropped text.
    if (auto *line = target->findChild<QLineEdit *>())
        target = line;
    // Kept to show that the path offered as text does not end up in the house selector.
    const QString houseText = editor.houses()->currentText();

    // File managers also offer the path as text.
    QVERIFY(DragAndDrop(target, Drag(*dir, {"save.002"}, path, Qt::CopyAction)));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    QCOMPARE(editor.houses()->currentText(), houseText);
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));
}

void MainWindowDropTest::dropJustBeforeClosingLoadsNothing()
{
    Write("save.002", StandardSave());
    EditorSession editor;
    const Drag drag(*dir, {"save.002"}, {}, Qt::CopyAction);
    const QPoint middle = editor.form()->rect().center();
    // The events are sent by hand because DragAndDrop would run the event loop, and with it the
    // load, before the window could be closed.
    QDragEnterEvent enter(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.form(), &enter);
    QDropEvent drop(middle, drag.actions, &drag.data, Qt::LeftButton, {});
    QApplication::sendEvent(editor.form(), &drop);
    QVERIFY(drop.isAccepted());
    // Button4 is "終了". It is pressed while the load of the accepted drop is still waiting;
    // processEvents then gives that load its chance to run, and the caption must still name no
    // file.
    editor.Press("Button4");
    QCoreApplication::processEvents();
    QCOMPARE(editor.form()->windowTitle(), Caption);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowDropTest::dropWhileAnEditDialogIsOpenLoadsNothing()
{
    Write("save.002", EveryHouseSave());
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    editor.pages()->setCurrentIndex(1);
    // Starts as true so that only a drop that was really tried and refused passes the check below.
    bool taken = true;
    // Must be in place before ClickRow, which opens the dialog. The callback drops first and
    // clicks the dialog's button afterwards, so the refusal is seen while the dialog is still up.
    NextModal modal([&](QDialog *dialog) {
        taken = DragAndDrop(editor.form(), Drag(*dir, {"save.002"}, {}, Qt::CopyAction));
        QTest::mouseClick(Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
    });
    ClickRow(editor.busyoList(), 0);
    QVERIFY(modal.ran());
    QVERIFY(!taken);
    // Lets a load that was wrongly queued run before the window is checked. EveryHouseSave would
    // leave two rows here, not the four of save.001.
    QCoreApplication::processEvents();
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(RecordIndexes(editor.busyoList()), (QList<int>{0, 3, 5, 101}));
}

void MainWindowDropTest::ctrlOLoadsAndCtrlSSaves_data()
{
    // Each row starts from another kind of control, since a focused field, selector or roster
    // could use up the keys before the window sees them.
    QTest::addColumn<QString>("focus");
    QTest::newRow("on 読込") << "Button2";
    QTest::newRow("on 推奨値") << "Button1";
    QTest::newRow("in the house selector") << "ComboBox1";
    QTest::newRow("in the treasury field") << "CSpinEdit1";
    QTest::newRow("in the busyo roster") << "ListView1";
}

void MainWindowDropTest::ctrlOLoadsAndCtrlSSaves()
{
    QFETCH(QString, focus);
    const QString path = Write("save.001", StandardSave());
    const QByteArray before = ReadAll(path);
    EditorSession editor;
    auto *target = editor.form()->findChild<QWidget *>(focus);
    QVERIFY(target);
    // The roster lies on the second page, and a widget on a hidden page cannot hold the focus, so
    // the check below would fail.
    if (focus == "ListView1")
        editor.pages()->setCurrentIndex(1);
    target->setFocus();
    QVERIFY(target->hasFocus());
    const QString houseText = editor.houses()->currentText();

    // Before a load Ctrl+S does nothing, as "書込" does.
    PressKeys(Qt::CTRL | Qt::Key_S);
    QVERIFY(recorder->messages.isEmpty());
    // Ctrl+O asks for a file name, so the answer has to be ready before the keys are pressed.
    SetNextFileName(path);
    PressKeys(Qt::CTRL | Qt::Key_O);
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    editor.field(1)->setValue(654321);
    // Given the focus again so that Ctrl+S starts from the same control, whatever the load did to
    // it.
    target->setFocus();
    PressKeys(Qt::CTRL | Qt::Key_S);
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    // Three bytes and not four: 123456 is stored as 40 E2 01 00 and 654321 as F1 FB 09 00, so the
    // last byte is zero in both.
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

void MainWindowDropTest::ctrlSInAnEditDialogSavesNothing()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    // The unsaved change makes a stray save visible, as the treasury in the file would go from
    // 123456 to 1. Setting the field does not touch the file, so the bytes read next are still the
    // loaded ones.
    editor.field(1)->setValue(1);
    const QByteArray before = ReadAll(path);
    editor.pages()->setCurrentIndex(1);
    // The focus is in the dialog when the callback runs, so PressKeys sends Ctrl+S there and not
    // to Form1.
    NextModal modal([](QDialog *) { PressKeys(Qt::CTRL | Qt::Key_S); });
    ClickRow(editor.busyoList(), 0);
    QVERIFY(modal.ran());
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(ReadAll(path), before);
}

// Supplies main with a QApplication, which the widgets need. The .moc include has to follow
// because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(MainWindowDropTest)
#include "MainWindowDropTest.moc"
