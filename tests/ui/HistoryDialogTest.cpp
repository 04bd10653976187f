// 履歴 as a player uses it: opened by Ctrl+H or the right-click menu, the versions a save
// left behind, and one of them put back, checked in the file on disk and in the rosters.

#include "tests/ui/MainWindowCase.h"

#include "tests/support/FaultLayer.h"

#include "savedata/History.h"
#include "ui/FileDialog.h"
#include "ui/HistoryDialog.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <sys/stat.h>

using namespace testing_support::qtexts;

namespace {

QString BackupsFolder()
{
    return StateFolder() + QStringLiteral("/zomar-editor/backups");
}

void Press(QWidget *window, const char *button)
{
    QTest::mouseClick(Child<QPushButton>(window, button), Qt::LeftButton);
}

ino_t Inode(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Keys go to the active window, which an edit dialog closing leaves unset.
void PressCtrlH(EditorSession &editor)
{
    QApplication::setActiveWindow(editor.form());
    QVERIFY(QTest::qWaitForWindowActive(editor.form()));
    QTest::keyClick(editor.form(), Qt::Key_H, Qt::ControlModifier);
}

QTreeWidget *Versions(QDialog *dialog)
{
    return Child<QTreeWidget>(dialog, "ListView1");
}

QString DifferenceText(QDialog *dialog)
{
    return Child<QPlainTextEdit>(dialog, "Memo1")->toPlainText();
}

// A right-click on control; the popup it opens is closed again as soon as it shows, after its
// name and entries are taken, and with trigger its entry of that index runs. Wait for shown.
class RightClick
{
public:
    explicit RightClick(QWidget *control, int trigger = -1)
    {
        // A control with a menu of its own runs it in a loop of its own: close it from inside.
        // Such a menu deletes itself on closing.
        closer_.setInterval(5);
        QObject::connect(&closer_, &QTimer::timeout, [this, trigger] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            closer_.stop();
            shown = true;
            name = menu->objectName();
            for (const QAction *action : menu->actions())
                entries << action->text();
            menu->close();
            if (trigger >= 0)
                menu->actions().at(trigger)->trigger();
        });
        closer_.start();
        const QPoint at = control->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
        QApplication::sendEvent(control, &event);
    }

    bool shown = false;
    QString name;
    QStringList entries;

private:
    QTimer closer_;
};

} // namespace

class HistoryDialogTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void cleanup();

    void nothingToShowBeforeALoad();
    void rightClickMenu_data();
    void rightClickMenu();
    void saveButtonTooltipNamesCtrlH();
    void bothWaysInShowTheVersionsNewestFirst_data();
    void bothWaysInShowTheVersionsNewestFirst();
    void aFileNeverWrittenHasNoVersions();
    void restorePutsTheVersionBackAndLoadsIt();
    void restoreAnsweredNoChangesNothing();
    void restoreThatFailsIsShownAndKeepsTheFile();
    void restoreThatFailsPartWayOffersTheFileAsItWas();
    void folderButtonOpensTheBackupsFolder();
    void keyboardAsInTheEditDialogs();
    void refusedLoadOffersTheHistoryOfThatFile_data();
    void refusedLoadOffersTheHistoryOfThatFile();

private:
    // Loads the standard save, then writes it twice: busyo 0's soldiers 50 → 60, then the
    // treasury 123456 → 1000. Returns the three versions of the file, oldest first.
    QList<QByteArray> SaveTwice(EditorSession &editor, const QString &path);
    // Runs action in 履歴 opened by Ctrl+H.
    bool InHistory(EditorSession &editor, const std::function<void(QDialog *)> &action);
};

void HistoryDialogTest::cleanup()
{
    SetFolderOpener({});
    SetHistoryFiles(nullptr);
    MainWindowCase::cleanup();
}

QList<QByteArray> HistoryDialogTest::SaveTwice(EditorSession &editor, const QString &path)
{
    QList<QByteArray> versions{ReadAll(path)};
    editor.Load(path);
    editor.pages()->setCurrentIndex(1);
    NextModal edit([](QDialog *dialog) {
        Child<TCSpinEdit>(dialog, "CSpinEdit2")->setValue(60);
        Press(dialog, "Button2");
    });
    ClickRow(editor.busyoList(), 0);
    editor.Save();
    versions << ReadAll(path);
    editor.field(1)->setValue(1000);
    editor.Save();
    versions << ReadAll(path);
    recorder->messages.clear();
    return versions;
}

bool HistoryDialogTest::InHistory(EditorSession &editor,
                                  const std::function<void(QDialog *)> &action)
{
    NextModal modal(action);
    PressCtrlH(editor);
    return modal.ran();
}

void HistoryDialogTest::nothingToShowBeforeALoad()
{
    EditorSession editor;
    NextModal modal([](QDialog *) {});
    QTest::keyClick(editor.form(), Qt::Key_H, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QVERIFY(!modal.ran());
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, NothingToShow}}));
}

void HistoryDialogTest::rightClickMenu_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("fileMenu");
    QTest::newRow("background") << "Form1" << 0 << true;
    QTest::newRow("読込") << "Button2" << 0 << true;
    QTest::newRow("書込") << "Button3" << 0 << true;
    QTest::newRow("終了") << "Button4" << 0 << true;
    QTest::newRow("推奨値") << "Button1" << 0 << true;
    QTest::newRow("a label") << "Label11" << 0 << true;
    QTest::newRow("busyo roster") << "ListView1" << 1 << true;
    QTest::newRow("kyoten roster") << "ListView2" << 2 << true;
    QTest::newRow("treasury field") << "CSpinEdit1" << 0 << false;
    QTest::newRow("fleet field") << "CSpinEdit7" << 0 << false;
    QTest::newRow("house box") << "ComboBox1" << 0 << false;
}

void HistoryDialogTest::rightClickMenu()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(bool, fileMenu);
    EditorSession editor;
    editor.pages()->setCurrentIndex(page);
    QWidget *target =
        control == "Form1" ? editor.form() : editor.form()->findChild<QWidget *>(control);
    QVERIFY(target);
    // What the pointer is over: a roster's rows, a field's text.
    if (auto *list = qobject_cast<QTreeWidget *>(target))
        target = list->viewport();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(target))
        target = spin->findChild<QLineEdit *>();
    else if (auto *box = qobject_cast<QComboBox *>(target))
        target = box->lineEdit();

    const RightClick popup(target);
    QTRY_VERIFY(popup.shown);
    QCOMPARE(popup.name == QStringLiteral("FileMenu"), fileMenu);
    if (fileMenu)
        QCOMPARE(popup.entries, (QStringList{"読込\tCtrl+O", "書込\tCtrl+S", "履歴\tCtrl+H"}));
}

void HistoryDialogTest::saveButtonTooltipNamesCtrlH()
{
    EditorSession editor;
    QVERIFY(Child<QPushButton>(editor.form(), "Button3")->toolTip().contains("Ctrl+H"));
}

void HistoryDialogTest::bothWaysInShowTheVersionsNewestFirst_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::addColumn<QString>("focus"); // the control that has the keyboard for Ctrl+H
    QTest::newRow("Ctrl+H") << false << QString();
    // Qt's line edits take Ctrl+H for a backspace; in the editor's fields it stays 履歴.
    QTest::newRow("Ctrl+H in the treasury field") << false << QStringLiteral("CSpinEdit1");
    QTest::newRow("Ctrl+H in the house box") << false << QStringLiteral("ComboBox1");
    QTest::newRow("right-click menu") << true << QString();
}

void HistoryDialogTest::bothWaysInShowTheVersionsNewestFirst()
{
    QFETCH(bool, byMenu);
    QFETCH(QString, focus);
    EditorSession editor;
    SaveTwice(editor, Write("save.001", StandardSave()));
    QList<QStringList> rows;
    QStringList differences;
    NextModal modal([&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("履歴 - save.001"));
        QVERIFY(dialog->isModal());
        rows = Rows(Versions(dialog));
        differences << DifferenceText(dialog);
        ClickRow(Versions(dialog), 1);
        differences << DifferenceText(dialog);
    });
    if (byMenu) {
        const RightClick popup(editor.form(), 2);
        QTRY_VERIFY(popup.shown);
    } else if (!focus.isEmpty()) {
        auto *field = Child<QWidget>(editor.form(), focus.toLatin1().constData());
        QApplication::setActiveWindow(editor.form());
        QVERIFY(QTest::qWaitForWindowActive(editor.form()));
        field->setFocus();
        const QString before = field->findChild<QLineEdit *>()->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(field->findChild<QLineEdit *>()->text(), before);
    } else {
        PressCtrlH(editor);
    }
    QVERIFY(modal.ran());

    QCOMPARE(rows.size(), 2);
    const QRegularExpression localTime(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const QStringList &row : rows) {
        QVERIFY2(localTime.match(row[0]).hasMatch(), qPrintable(row[0]));
        QCOMPARE(row[1], QStringLiteral("20480 バイト"));
    }
    QVERIFY(rows[0][0] >= rows[1][0]);
    QCOMPARE(rows[0][2], QStringLiteral("資金"));
    QCOMPARE(rows[1][2], QStringLiteral("武将 1 / 資金"));
    QCOMPARE(differences,
             (QStringList{"資金 123456 → 1000", "髙山一郎　兵数 50 → 60\n資金 123456 → 1000"}));
}

void HistoryDialogTest::aFileNeverWrittenHasNoVersions()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(Versions(dialog)->topLevelItemCount(), 0);
        QVERIFY(Child<QLabel>(dialog, "Label1")->text().contains("バックアップはまだありません"));
        QVERIFY(!Child<QPushButton>(dialog, "Button1")->isEnabled());
    }));
}

void HistoryDialogTest::restorePutsTheVersionBackAndLoadsIt()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const ino_t inode = Inode(path);
    const QList<QByteArray> versions = SaveTwice(editor, path);
    // An edit not yet written is dropped, as the question says.
    editor.field(2)->setValue(99);
    const int backups = QDir(BackupsFolder()).entryList(QDir::Files).size();
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 1);
        Press(dialog, "Button1");
        QVERIFY(!dialog->isVisible());
    }));

    QCOMPARE(recorder->questions, QStringList{RestoreQuestion});
    QVERIFY(recorder->askedQuestions.first().informative.endsWith("の版（武将 1 / 資金）"));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Restored}}));
    QCOMPARE(ReadAll(path), versions[0]);
    QCOMPARE(Inode(path), inode);
    // The file as it was became one more version.
    QCOMPARE(QDir(BackupsFolder()).entryList(QDir::Files).size(), backups + 1);
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.busyoList()).first(),
             (QStringList{"0", "髙山一郎", "80", "5000", "2000", "50"}));
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    // That copy is offered too, and putting it back returns to the file before the restore.
    recorder->questions.clear();
    recorder->messages.clear();
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(Versions(dialog)->topLevelItemCount(), 3);
        QCOMPARE(Versions(dialog)->topLevelItem(2)->text(2), QStringLiteral("同じ内容"));
        Press(dialog, "Button1");
    }));
    QCOMPARE(ReadAll(path), versions[2]);
    QCOMPARE(editor.fieldValues(), (QList<int>{1000, 1, 2, 3, 4, 5, 6}));
}

void HistoryDialogTest::restoreAnsweredNoChangesNothing()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    editor.field(2)->setValue(99);
    bool stillOpen = false;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        Press(dialog, "Button1");
        stillOpen = dialog->isVisible();
    }));
    QCOMPARE(recorder->questions, QStringList{RestoreQuestion});
    QVERIFY(stillOpen);
    QCOMPARE(ReadAll(path), versions[2]);
    QCOMPARE(editor.field(2)->value(), 99);
    QVERIFY(recorder->messages.isEmpty());
}

void HistoryDialogTest::restoreThatFailsIsShownAndKeepsTheFile()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    recorder->answer = true;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        // The copy is cut short after the list was read.
        const auto newest =
            savedata::ListBackups(BackupsFolder().toStdString(), path.toStdString());
        QVERIFY(!newest.empty());
        QVERIFY(QFile::resize(QString::fromStdString(newest.front().path.string()), 100));
        Press(dialog, "Button1");
        QVERIFY(dialog->isVisible());
    }));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, VersionNotASave}}));
    QCOMPARE(ReadAll(path), versions[2]);
    QCOMPARE(editor.fieldValues().first(), 1000);
}

void HistoryDialogTest::restoreThatFailsPartWayOffersTheFileAsItWas()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    // The disk fills up while the version is written: the file holds part of it.
    test_support::FaultLayer files;
    files.FailAt(test_support::Call::Truncate, 2, ENOSPC);
    SetHistoryFiles(&files);
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 1);
        Press(dialog, "Button1");
        QVERIFY(dialog->isVisible());
    }));
    QCOMPARE(recorder->questions, (QStringList{RestoreQuestion, PutBackQuestion}));
    QCOMPARE(recorder->askedQuestions.last().icon, MessageIcon::Error);
    QVERIFY(recorder->askedQuestions.last().informative.contains(NoSpace));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, PutBackDone}}));
    QCOMPARE(ReadAll(path), versions[2]);
    QCOMPARE(editor.fieldValues().first(), 1000);
}

void HistoryDialogTest::folderButtonOpensTheBackupsFolder()
{
    EditorSession editor;
    SaveTwice(editor, Write("save.001", StandardSave()));
    QList<QUrl> opened;
    bool opens = true;
    SetFolderOpener([&](const QUrl &folder) {
        opened << folder;
        return opens;
    });
    QVERIFY(InHistory(editor, [](QDialog *dialog) { Press(dialog, "Button2"); }));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(BackupsFolder())});
    QVERIFY(recorder->messages.isEmpty());

    // Without a file manager the path is shown instead.
    opens = false;
    QVERIFY(InHistory(editor, [](QDialog *dialog) { Press(dialog, "Button2"); }));
    QCOMPARE(recorder->messages.size(), 1);
    QCOMPARE(recorder->messages.first().text, FolderNotOpened);
    QCOMPARE(recorder->messages.first().informative, BackupsFolder());
}

void HistoryDialogTest::keyboardAsInTheEditDialogs()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    bool closedByEscape = false;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        QCOMPARE(FocusedControl(), QStringLiteral("ListView1"));
        QCOMPARE(WalkTab(5), (QStringList{"Memo1", "Button1", "Button2", "Button3", "ListView1"}));
        // Arrow keys pick a version; Enter asks to put it back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(DifferenceText(dialog),
                 QStringLiteral("髙山一郎　兵数 50 → 60\n資金 123456 → 1000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(recorder->questions.size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        closedByEscape = !dialog->isVisible();
    }));
    QVERIFY(closedByEscape);
    QCOMPARE(ReadAll(path), versions[2]);
}

void HistoryDialogTest::refusedLoadOffersTheHistoryOfThatFile_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("はい") << true;
    QTest::newRow("いいえ") << false;
}

void HistoryDialogTest::refusedLoadOffersTheHistoryOfThatFile()
{
    QFETCH(bool, accepted);
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    editor.Load(Write("save.002", StandardSave()));
    QVERIFY(QFile::resize(path, 100));
    recorder->answer = accepted;
    // Both questions are answered alike: open the history, then put its newest version back.
    NextModal modal([](QDialog *dialog) { Press(dialog, "Button1"); });
    editor.Load(path);

    QCOMPARE(modal.ran(), accepted);
    QVERIFY(!recorder->askedQuestions.isEmpty());
    const ShownMessage refusal = recorder->askedQuestions.first();
    QCOMPARE(refusal.icon, MessageIcon::Error);
    QCOMPARE(refusal.text, ReadFailed);
    QVERIFY(refusal.informative.contains("履歴を開いて"));
    if (accepted) {
        QCOMPARE(recorder->questions.last(), RestoreQuestion);
        QCOMPARE(ReadAll(path), versions[1]);
        QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
        QCOMPARE(Rows(editor.busyoList()).first().at(3), QStringLiteral("6000"));
    } else {
        QCOMPARE(recorder->questions.size(), 1);
        QCOMPARE(ReadAll(path).size(), 100);
        QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    }
}

QTEST_MAIN(HistoryDialogTest)
#include "HistoryDialogTest.moc"
