#pragma once
// Drives the real windows from a test: message boxes and modal dialogs never block.

#include "ui/MessageBox.h"
#include "ui/TCSpinEdit.h"
#include "ui/Unit1.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;

// Keeps the machine's Wine prefix and state folder out of the tests: WINEPREFIX and
// XDG_STATE_HOME point into a scratch folder for the whole run.
void IsolateFromTheMachine();
QString StateFolder();

// A save stopped part-way by a full disk, as a killed editor would leave it: the journal
// record and a file holding old and new regions.
void LeaveAnUnfinishedSave(const QString &path);

// Takes every message box while it lives, and answers every question with `answer`.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;
    QList<ShownMessage> messages;
    QStringList questions;
    QList<ShownMessage> askedQuestions; // the same, with icon and informative line
    bool answer = false;
};

// Runs action on the next modal dialog from inside its own event loop, and closes the dialog
// afterwards if the action left it open (a failed check then cannot hang the test).
class NextModal
{
public:
    explicit NextModal(std::function<void(QDialog *)> action);
    ~NextModal();
    NextModal(const NextModal &) = delete;
    NextModal &operator=(const NextModal &) = delete;
    bool ran() const { return ran_; }

private:
    std::unique_ptr<QTimer> poll_;
    bool ran_ = false;
};

template <typename T>
T *Child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Replaces the text as a player does: focus, select all, delete, then the keys.
void TypeInto(QLineEdit *line, const QString &text);
void TypeInto(TCSpinEdit *field, const QString &text);
// Japanese text arrives from the input method as committed strings, one character each.
void CommitInto(QLineEdit *line, const QString &text);

void ClickRow(QTreeWidget *list, int row);
void ClickBelowRows(QTreeWidget *list);
// Every row's texts, hidden record index first.
QList<QStringList> Rows(const QTreeWidget *list);
// The record indexes of the rows, as numbers.
QList<int> RecordIndexes(const QTreeWidget *list);

// The control that has the focus, named as the window names it (a spin field, not its
// inner text field).
QString FocusedControl();
// The controls the focus visits on `count` presses of Tab, starting where it is.
QStringList WalkTab(int count);

// The main window as a player finds it at start, shown and active.
class EditorSession
{
public:
    explicit EditorSession(const savedata::WorkAllocator &allocate = savedata::AllocateZeroed);
    TForm1 *form() const { return form_.get(); }
    // "読込" with the file dialog answering path (empty = cancel).
    void Load(const QString &path);
    void Save();
    void Press(const char *button);
    QTreeWidget *busyoList() const;
    QTreeWidget *kyotenList() const;
    QComboBox *houses() const;
    QTabWidget *pages() const;
    TCSpinEdit *field(int number) const; // CSpinEdit1..7 on page 1
    QList<int> fieldValues() const;

private:
    std::unique_ptr<TForm1> form_;
};
