// Form2 and Form3 opened from the rosters: what they show, what presets, OK, cancel, the close
// box and the keys do, checked against the bytes of the saved file.

#include "tests/support/TestSave.h"
#include "tests/ui/UiDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Each value is one way to work and leave an edit dialog. Perform turns it into clicks and keys,
// and the _data functions pair it with the bytes expected in the file, where an empty list means
// that nothing may have been written. The kyoten table has no row for PresetThenEscape or
// EnterOnPresetButton.
enum class Action {
    OkUnchanged,
    OkAfterTyping,
    PresetThenOk,
    PresetThenCancel,
    PresetThenCloseBox,
    PresetThenEscape,
    EnterInAField,
    TypeAtOnceThenEnter,
    EnterOnPresetButton,
};

// Numbers start at 1, so 3 finds CSpinEdit3. The QByteArray built here lives until the end of the
// full expression, which keeps the constData pointer valid for the whole Child call.
TCSpinEdit *Field(QDialog *dialog, int number)
{
    return Child<TCSpinEdit>(dialog, ("CSpinEdit" + QByteArray::number(number)).constData());
}

QList<int> FieldValues(QDialog *dialog, int count)
{
    QList<int> values;
    for (int n = 1; n <= count; ++n)
        values << Field(dialog, n)->value();
    return values;
}

void Press(QDialog *dialog, const char *button)
{
    QTest::mouseClick(Child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Runs one of the table's actions on an open edit dialog with `count` fields.
void Perform(QDialog *dialog, Action action, int count)
{
    // In both dialogs Button1 is the preset, Button2 is OK and Button3 is cancel. Every case has
    // to end with the dialog gone, because the check after the switch applies to them all.
    switch (action) {
    case Action::OkUnchanged:
        Press(dialog, "Button2");
        break;
    case Action::OkAfterTyping:
        // The loop stops one short of the last field, which is typed into instead. Four fields
        // thus get 1, 2, 3 and the text 300; the tables expect 255 for the last one, so OK must
        // both take in the pending text and keep it within a byte.
        for (int n = 1; n < count; ++n)
            Field(dialog, n)->setValue(n);
        // Still focused and not yet interpreted when OK is clicked.
        TypeInto(Field(dialog, count), QStringLiteral("300"));
        Press(dialog, "Button2");
        break;
    case Action::PresetThenOk:
        Press(dialog, "Button1");
        Press(dialog, "Button2");
        break;
    case Action::PresetThenCancel:
        Press(dialog, "Button1");
        Press(dialog, "Button3");
        break;
    case Action::PresetThenCloseBox:
        Press(dialog, "Button1");
        dialog->close();
        break;
    case Action::PresetThenEscape:
        Press(dialog, "Button1");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case Action::EnterInAField:
        TypeInto(Field(dialog, 1), QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    // No field is looked up here, so this also tests the focus. If the old text were not selected,
    // the keys would add to it and a starting 80 would not become the 60 the tables expect.
    case Action::TypeAtOnceThenEnter:
        // The keys go wherever the dialog put the focus: the first field, its text selected.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("60"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        break;
    case Action::EnterOnPresetButton:
        // With the focus on the preset button, Enter must not count as OK. The dialog is therefore
        // checked to be still open, then cancelled so that the file stays as it was.
        Child<QPushButton>(dialog, "Button1")->setFocus();
        QTest::keyClick(Child<QPushButton>(dialog, "Button1"), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        Press(dialog, "Button3");
        break;
    }
    QVERIFY(!dialog->isVisible());
}

// The bytes a change to record fields should leave: offset in the file -> value.
using ByteMap = QMap<int, int>;

} // namespace

// The data tables carry Action as a column type, so Qt's meta-type system has to know it. The
// macro specialises a Qt template and therefore stands at global scope, after the unnamed
// namespace has been closed.
Q_DECLARE_METATYPE(Action)

class EditDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void busyoDialogShowsTheRecordOfTheRow();
    void busyoActions_data();
    void busyoActions();
    void sameBusyoAgainShowsTheFirstOk();
    void kyotenDialogShowsTheSecondCopies();
    void kyotenActions_data();
    void kyotenActions();
    void enterOnTheCurrentRowOpensIt();
    void clickBelowTheRowsOpensNothing();

private:
    void Open(QTreeWidget *list, int row, std::function<void(QDialog *)> action);
    void CheckSavedBytes(const ByteMap &expected);
    std::unique_ptr<QtTempFolder> dir;
    std::unique_ptr<MessageRecorder> recorder;
    std::unique_ptr<EditorSession> editor;
    QString path;
    QByteArray before;
};

void EditDialogTest::initTestCase()
{
    IsolateFromTheMachine();
}

// Qt Test calls init and cleanup around each test function and, for a table, around each of its
// rows. Every row thus starts from a freshly written save and a new editor, and no edit carries
// over to the next.
void EditDialogTest::init()
{
    dir = std::make_unique<QtTempFolder>();
    recorder = std::make_unique<MessageRecorder>();
    path = StandardSave().WriteTo(dir->filePath("save.001"));
    before = ReadAll(path);
    editor = std::make_unique<EditorSession>();
    editor->Load(path);
}

void EditDialogTest::cleanup()
{
    editor.reset();
    recorder.reset();
    dir.reset();
}

// The rosters sit on pages 1 and 2, and the right one is brought up before the click. NextModal is
// armed before ClickRow too, since the action has to run while the click is still being handled;
// ran() is therefore already decided on the line after it.
void EditDialogTest::Open(QTreeWidget *list, int row, std::function<void(QDialog *)> action)
{
    editor->pages()->setCurrentIndex(list == editor->busyoList() ? 1 : 2);
    NextModal modal(std::move(action));
    ClickRow(list, row);
    QVERIFY(modal.ran());
}

// Checks in both directions: each expected offset must hold its value, and no other byte may
// differ from the file init wrote. An offset whose value is the one it had before is left out of
// changed. OK unchanged on the first busyo expects 80 for a byte that is already 80, so that
// offset must not turn up in Differences. An empty map thus means an identical file.
void EditDialogTest::CheckSavedBytes(const ByteMap &expected)
{
    editor->Save();
    const QByteArray after = ReadAll(path);
    QList<int> changed;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // The casts matter for values above 127: where char is signed, a stored 255 would read as
        // -1 and not equal the expected 255.
        QCOMPARE(quint8(after[it.key()]), quint8(it.value()));
        if (quint8(before[it.key()]) != it.value())
            changed << it.key();
    }
    QCOMPARE(Differences(before, after), changed);
}

void EditDialogTest::busyoDialogShowsTheRecordOfTheRow()
{
    // Row 1 holds record 3: the hidden index decides, not the row's position.
    Open(editor->busyoList(), 1, [](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("Form2"));
        const auto *name = Child<QLabel>(dialog, "Label6");
        QCOMPARE(name->text(), QStringLiteral("ながいなまえだ"));
        QVERIFY(name->width() >= name->fontMetrics().horizontalAdvance(name->text()));
        QCOMPARE(FieldValues(dialog, 4), (QList<int>{255, 255, 255, 255}));
        // The first field has the focus with its text selected; Tab goes on in the order
        // that starts at OK.
        QCOMPARE(FocusedControl(), QStringLiteral("CSpinEdit1"));
        QCOMPARE(Field(dialog, 1)->findChild<QLineEdit *>()->selectedText(), QStringLiteral("255"));
        QCOMPARE(WalkTab(7), (QStringList{"CSpinEdit2", "CSpinEdit3", "CSpinEdit4", "Button2",
                                          "Button3", "Button1", "CSpinEdit1"}));
    });
    QVERIFY(recorder->messages.isEmpty());
}

void EditDialogTest::busyoActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QList<int>>("written"); // combat, troops, guns, cannons; empty: unchanged

    QTest::newRow("OK unchanged") << Action::OkUnchanged << QList<int>{80, 50, 20, 5};
    QTest::newRow("OK after typing") << Action::OkAfterTyping << QList<int>{1, 2, 3, 255};
    QTest::newRow("preset then OK") << Action::PresetThenOk << QList<int>{10, 60, 60, 60};
    QTest::newRow("preset then cancel") << Action::PresetThenCancel << QList<int>{};
    QTest::newRow("preset then close box") << Action::PresetThenCloseBox << QList<int>{};
    QTest::newRow("preset then Escape") << Action::PresetThenEscape << QList<int>{};
    QTest::newRow("Enter in a field") << Action::EnterInAField << QList<int>{9, 50, 20, 5};
    QTest::newRow("typing at once, then Enter")
        << Action::TypeAtOnceThenEnter << QList<int>{60, 50, 20, 5};
    QTest::newRow("Enter on preset") << Action::EnterOnPresetButton << QList<int>{};
}

void EditDialogTest::busyoActions()
{
    QFETCH(Action, action);
    QFETCH(QList<int>, written);

    const auto rowsBefore = Rows(editor->busyoList());
    Open(editor->busyoList(), 0, [action](QDialog *dialog) { Perform(dialog, action, 4); });

    ByteMap expected;
    if (written.isEmpty()) {
        QCOMPARE(Rows(editor->busyoList()), rowsBefore);
        // Nothing written, nothing rebuilt: the row opened stays selected.
        QCOMPARE(editor->busyoList()->selectedItems().size(), 1);
    } else {
        // The roster shows real amounts, the file small units: troops and guns count in hundreds,
        // cannons in tens. A record of 80, 50, 20, 5 therefore reads 80, 5000, 2000, 50.
        const QStringList row = {"0",
                                 "髙山一郎",
                                 QString::number(written[0]),
                                 QString::number(written[1] * 100),
                                 QString::number(written[2] * 100),
                                 QString::number(written[3] * 10)};
        QCOMPARE(Rows(editor->busyoList()).first(), row);
        QVERIFY(editor->busyoList()->selectedItems().isEmpty());
        // Places of the four values inside a busyo record, in the order of written. Combat is at
        // 15 and the other three follow each other from 19; bytes 16 to 18 must stay as they are,
        // which CheckSavedBytes verifies.
        const int offsets[] = {15, 19, 20, 21};
        for (int i = 0; i < 4; ++i)
            expected[BusyoAt(0) + offsets[i]] = written[i];
    }
    CheckSavedBytes(expected);
}

// No save happens between the openings, so the 42 of the second one can only come from the data
// the editor holds in memory.
void EditDialogTest::sameBusyoAgainShowsTheFirstOk()
{
    Open(editor->busyoList(), 0, [](QDialog *dialog) {
        Field(dialog, 1)->setValue(42);
        Press(dialog, "Button2");
    });
    Open(editor->busyoList(), 0, [](QDialog *dialog) {
        QCOMPARE(FieldValues(dialog, 4), (QList<int>{42, 50, 20, 5}));
    });
    // A cancelled opening leaves nothing behind for the next one.
    Open(editor->busyoList(), 1, [](QDialog *dialog) {
        Press(dialog, "Button1");
        Press(dialog, "Button3");
    });
    Open(editor->busyoList(), 1, [](QDialog *dialog) {
        QCOMPARE(FieldValues(dialog, 4), (QList<int>{255, 255, 255, 255}));
    });
}

void EditDialogTest::kyotenDialogShowsTheSecondCopies()
{
    Open(editor->kyotenList(), 0, [](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("Form3"));
        QCOMPARE(Child<QLabel>(dialog, "Label9")->text(), QStringLiteral("霧ヶ谷城"));
        // Strength, garrison and food come from bytes 170..172, which differ from the roster.
        QCOMPARE(FieldValues(dialog, 7), (QList<int>{41, 31, 20, 51, 60, 255, 70}));
        QCOMPARE(FocusedControl(), QStringLiteral("CSpinEdit1"));
        QCOMPARE(Field(dialog, 1)->findChild<QLineEdit *>()->selectedText(), QStringLiteral("41"));
        QCOMPARE(WalkTab(10),
                 (QStringList{"CSpinEdit2", "CSpinEdit3", "CSpinEdit4", "CSpinEdit5", "CSpinEdit6",
                              "CSpinEdit7", "Button2", "Button3", "Button1", "CSpinEdit1"}));
    });
}

void EditDialogTest::kyotenActions_data()
{
    QTest::addColumn<Action>("action");
    // Bytes 163..169 then 170..172; empty: unchanged.
    QTest::addColumn<QList<int>>("written");

    QTest::newRow("OK unchanged copies the second copies")
        << Action::OkUnchanged << QList<int>{41, 31, 20, 51, 60, 255, 70, 41, 31, 51};
    // Strength, garrison and food are stored twice. The fields at index 0, 1 and 3 go to 170, 171
    // and 172 as well, so entering 1 to 6 and then 300 gives 1, 2, 3, 4, 5, 6, 255 followed by 1,
    // 2, 4.
    QTest::newRow("OK after typing")
        << Action::OkAfterTyping << QList<int>{1, 2, 3, 4, 5, 6, 255, 1, 2, 4};
    QTest::newRow("preset then OK")
        << Action::PresetThenOk << QList<int>{60, 60, 60, 60, 80, 13, 80, 60, 60, 60};
    QTest::newRow("preset then cancel") << Action::PresetThenCancel << QList<int>{};
    QTest::newRow("preset then close box") << Action::PresetThenCloseBox << QList<int>{};
    QTest::newRow("Enter in a field")
        << Action::EnterInAField << QList<int>{9, 31, 20, 51, 60, 255, 70, 9, 31, 51};
    QTest::newRow("typing at once, then Enter")
        << Action::TypeAtOnceThenEnter << QList<int>{60, 31, 20, 51, 60, 255, 70, 60, 31, 51};
}

void EditDialogTest::kyotenActions()
{
    QFETCH(Action, action);
    QFETCH(QList<int>, written);

    const auto rowsBefore = Rows(editor->kyotenList());
    Open(editor->kyotenList(), 0, [action](QDialog *dialog) { Perform(dialog, action, 7); });

    ByteMap expected;
    if (written.isEmpty()) {
        QCOMPARE(Rows(editor->kyotenList()), rowsBefore);
        // Nothing written, nothing rebuilt: the row opened stays selected.
        QCOMPARE(editor->kyotenList()->selectedItems().size(), 1);
    } else {
        const QStringList row = {
            "0",
            "霧ヶ谷城",
            QString::number(written[0]),
            QString::number(written[1] * 100),
            QString::number(written[2] * 100),
            QString::number(written[3]),
            QString::number(written[4]),
            QString::number(written[5] * 1000),
            QString::number(written[6] * 1000),
        };
        QCOMPARE(Rows(editor->kyotenList()).first(), row);
        QVERIFY(editor->kyotenList()->selectedItems().isEmpty());
        for (int i = 0; i < 10; ++i)
            expected[KyotenAt(0) + int(testing_support::KyotenValuesAt) + i] = written[i];
    }
    CheckSavedBytes(expected);
}

void EditDialogTest::enterOnTheCurrentRowOpensIt()
{
    editor->pages()->setCurrentIndex(2);
    QTreeWidget *list = editor->kyotenList();
    list->setFocus();
    // The focus alone makes a current row but selects none; Enter opens that row.
    QVERIFY(list->selectedItems().isEmpty());
    const QString firstName = list->topLevelItem(0)->text(1);
    NextModal first([&firstName](QDialog *dialog) {
        QCOMPARE(Child<QLabel>(dialog, "Label9")->text(), firstName);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(first.ran());
    // With the selection cleared, Down moves the current row from the first to the second and
    // selects it. That row shows index 2 although its position is 1, so the name check tells
    // whether Enter opens the record by index or by position.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(0), QStringLiteral("2"));
    NextModal modal([](QDialog *dialog) {
        QCOMPARE(Child<QLabel>(dialog, "Label9")->text(), QStringLiteral("砂丘砦"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(modal.ran());

    // A held Enter repeats: the repeats must not open the dialog and press its OK.
    NextModal none([](QDialog *) { QFAIL("a repeated Enter opened a dialog"); });
    // The last argument marks the event as an auto-repeat, which QTest::keyClick has no way to
    // say, so the event is built and sent by hand.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(list, &repeat);
    QTest::qWait(50);
    QVERIFY(!none.ran());
}

void EditDialogTest::clickBelowTheRowsOpensNothing()
{
    editor->pages()->setCurrentIndex(1);
    // Opening and cancelling row 0 first leaves it selected, so the click below the rows has
    // something to clear and a row it could wrongly open.
    Open(editor->busyoList(), 0, [](QDialog *dialog) { Press(dialog, "Button3"); });
    NextModal modal([](QDialog *) { QFAIL("a dialog opened"); });
    ClickBelowRows(editor->busyoList());
    QTest::qWait(50);
    QVERIFY(!modal.ran());
    QVERIFY(editor->busyoList()->selectedItems().isEmpty());
}

QTEST_MAIN(EditDialogTest)
#include "EditDialogTest.moc"
