/*
 * Drives the main window and its dialogs with made-up mouse, key and input-method events, and
 * keeps the run inside one scratch folder. EditorSession shows the window and presses its buttons
 * by object name, while MessageRecorder's hooks stand in for message boxes and NextModal's timer
 * acts on a dialog from inside the press that opened it. Isolation, recorder and NextModal
 * therefore have to be in place before the click they serve. LeaveAnUnfinishedSave goes round the
 * window and calls the save code directly.
 */
#include "tests/ui/UiDriver.h"

#include "tests/support/FaultLayer.h"
#include "tests/support/QtSupport.h"

#include "savedata/SaveCommand.h"
#include "ui/FileDialog.h"
#include "ui/UnfinishedSaves.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <utility>

namespace {

QtTempFolder &Scratch()
{
    static QtTempFolder scratch;
    return scratch;
}

} // namespace

void IsolateFromTheMachine()
{
    // Just this folder is created here; the state and home folders are named in the environment
    // but not made.
    QDir(Scratch().path()).mkpath(QStringLiteral("no-prefix"));
    qputenv("WINEPREFIX", QFile::encodeName(Scratch().filePath(QStringLiteral("no-prefix"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(StateFolder()));
    // The Wine managers' prefixes and settings are looked up below HOME and the XDG folders.
    for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, QFile::encodeName(Scratch().filePath(QStringLiteral("home"))));
}

QString StateFolder()
{
    return Scratch().filePath(QStringLiteral("state"));
}

MessageRecorder::MessageRecorder()
{
    SetMessageHook([this](const ShownMessage &message) { messages << message; });
    SetQuestionHook([this](const ShownMessage &question) {
        questions << question.text;
        askedQuestions << question;
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    // The hooks hold this object's address, so they must be emptied before its lists go away.
    SetMessageHook({});
    SetQuestionHook({});
}

NextModal::NextModal(std::function<void(QDialog *)> action) : poll_(std::make_unique<QTimer>())
{
    poll_->setInterval(5);
    // No context object is given: the connection ends with the timer, which this object owns, so
    // the captured pointer cannot outlive it.
    QObject::connect(poll_.get(), &QTimer::timeout, [this, action = std::move(action)] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Keys go to the active window: wait until the dialog is it.
        if (!dialog->isActiveWindow()) {
            dialog->activateWindow();
            return;
        }
        // Stopped before the action, because an action that waits runs the event loop, and a
        // further tick would start it again on the same dialog.
        poll_->stop();
        ran_ = true;
        action(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll_->start();
}

// Defined here, where QTimer is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
NextModal::~NextModal() = default;

void ClickRow(QTreeWidget *list, int row)
{
    // The rectangle is in viewport coordinates, hence the click on the viewport. The row must
    // exist and be scrolled into view.
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

namespace {

void ClearForTyping(QLineEdit *line)
{
    line->setFocus();
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
}

} // namespace

void TypeInto(QLineEdit *line, const QString &text)
{
    ClearForTyping(line);
    QTest::keyClicks(line, text);
}

void TypeInto(TCSpinEdit *field, const QString &text)
{
    // The keys have to reach the inner text box. If it is missing, QVERIFY leaves this helper
    // only, and the calling test function runs on.
    auto *line = field->findChild<QLineEdit *>();
    QVERIFY(line);
    TypeInto(line, text);
}

void CommitInto(QLineEdit *line, const QString &text)
{
    ClearForTyping(line);
    for (const QChar character : text) {
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(line, &commit);
    }
}

void ClickBelowRows(QTreeWidget *list)
{
    // Three pixels above the bottom edge: in a viewport 200 high the click lands at y = 197. The
    // rows must end above that.
    const QPoint below(list->viewport()->width() / 2, list->viewport()->height() - 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
}

QList<QStringList> Rows(const QTreeWidget *list)
{
    QList<QStringList> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList texts;
        for (int c = 0; c < list->columnCount(); ++c)
            texts << list->topLevelItem(r)->text(c);
        rows << texts;
    }
    return rows;
}

QList<int> RecordIndexes(const QTreeWidget *list)
{
    QList<int> indexes;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        indexes << list->topLevelItem(r)->text(0).toInt();
    return indexes;
}

QString FocusedControl()
{
    QWidget *widget = QApplication::focusWidget();
    // Climbs while the parent hands its focus to this widget, so an inner text box is reported
    // under its field's name. With no focus at all the result is an empty string.
    while (widget && widget->parentWidget() && widget->parentWidget()->focusProxy() == widget)
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

QStringList WalkTab(int count)
{
    QStringList visited;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusedControl();
    }
    return visited;
}

EditorSession::EditorSession(const savedata::WorkAllocator &allocate)
    : form_(TForm1::Create(allocate))
{
    // Without a form, form() returns null and the other methods must not be called.
    if (!form_)
        return;
    ShowAtStart(*form_);
    QApplication::setActiveWindow(form_.get());
    if (!QTest::qWaitForWindowActive(form_.get()))
        qWarning("the main window did not become active");
}

void EditorSession::Load(const QString &path)
{
    SetNextFileName(path);
    Press("Button2");
}

void EditorSession::Save()
{
    Press("Button3");
}

void EditorSession::Press(const char *button)
{
    // Returns once the button's handler has finished, including the loop of a modal dialog it
    // opens.
    QTest::mouseClick(Child<QPushButton>(form_.get(), button), Qt::LeftButton);
}

QTreeWidget *EditorSession::busyoList() const
{
    return Child<QTreeWidget>(form_.get(), "ListView1");
}

QTreeWidget *EditorSession::kyotenList() const
{
    return Child<QTreeWidget>(form_.get(), "ListView2");
}

QComboBox *EditorSession::houses() const
{
    return Child<QComboBox>(form_.get(), "ComboBox1");
}

QTabWidget *EditorSession::pages() const
{
    return Child<QTabWidget>(form_.get(), "PageControl1");
}

TCSpinEdit *EditorSession::field(int number) const
{
    return Child<TCSpinEdit>(form_.get(), ("CSpinEdit" + QByteArray::number(number)).constData());
}

QList<int> EditorSession::fieldValues() const
{
    QList<int> values;
    for (int n = 1; n <= 7; ++n)
        values << field(n)->value();
    return values;
}

void LeaveAnUnfinishedSave(const QString &path)
{
    savedata::SaveImage image;
    QVERIFY(savedata::AllocWork(image));
    QVERIFY(savedata::ReadBlocks(image, QFile::encodeName(path).toStdString()));
    // XOR with a nonzero value is sure to change the byte, so the image differs from the file it
    // was read from.
    image.BlockA()[5] ^= 0x5A;
    savedata::TreasuryFleetFields fields = savedata::ReadTreasuryFleetFields(image);
    fields.Treasury = 4321;
    test_support::FaultLayer files;
    // The number depends on how many writes SaveCommand makes and in what order; a change there
    // needs a new number here.
    files.FailAt(test_support::Call::Write, 5, ENOSPC); // the treasury's write
    const savedata::BackupPolicy policy = PlayerBackups();
    QVERIFY(savedata::SaveCommand(image, fields, files, &policy).unfinished);
}
