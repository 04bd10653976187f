// 履歴 as a player uses it: opened by Ctrl+H or the right-click menu, the versions a save
// left behind, and one of them put back, checked in the file on disk and in the rosters.

#include "tests/ui/MainWindowCase.h"

#include "tests/support/FaultLayer.h"

#include "savedata/BackupIndex.h"
#include "savedata/History.h"
#include "savedata/RecordEdit.h"
#include "savedata/SaveCommand.h"
#include "ui/FileDialog.h"
#include "ui/HistoryDialog.h"
#include "ui/UnfinishedSaves.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

#include <cstdio>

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

// Lets a test tell a file rewritten in place from one replaced by a rename, which would have
// another inode. The result is 0 when stat fails. The word struct is needed below because stat is
// also the name of the function.
ino_t Inode(const QString &path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Keys go to the active window, which an edit dialog closing leaves unset.
void PressCtrlH(EditorSession &editor)
{
    // The window is made active and waited for before the key is sent. QVERIFY returns only from
    // this function, so after a failure here no key goes out and InHistory reports false.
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
    // The timer starts before the event is sent. For a control whose menu runs its own loop,
    // sendEvent returns only once that menu has closed, so the closing has to come from a timer
    // firing inside it. For the window's own menu sendEvent may return first, which is why callers
    // wait for shown. The callback uses this, so the object has to stay in scope until then;
    // closer_ dies with it and ends the calls.
    explicit RightClick(QWidget *control, int trigger = -1)
    {
        // A control with a menu of its own runs it in a loop of its own: close it from inside.
        // Such a menu deletes itself on closing.
        closer_.setInterval(5);
        QObject::connect(&closer_, &QTimer::timeout, [this, trigger] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopping comes first because trigger() below can open a modal dialog that runs its
            // own event loop, in which a live timer would fire again and take hold of whatever
            // popup is up then.
            closer_.stop();
            shown = true;
            name = menu->objectName();
            for (const QAction *action : menu->actions()) {
                entries << action->text();
                enabled << action->isEnabled();
            }
            // The name and entries are read while the menu is still open, and the action runs only
            // after the popup has closed. The index counts separators as entries: with 読込, 書込 and
            // 履歴 at the front, trigger 2 is 履歴.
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
    // The same index in entries and enabled describes the same action; a separator has an empty
    // text.
    QStringList entries;
    QList<bool> enabled;

private:
    QTimer closer_;
};

// The list's columns.
enum { MadeColumn, OriginColumn, PinColumn, CheckColumn, SizeColumn, SummaryColumn, NoteColumn };

// A value typed into a main-page field and committed with Enter: an edit not yet written.
void TypeField(EditorSession &editor, int number, const QString &text)
{
    TypeInto(editor.field(number), text);
    QTest::keyClick(editor.field(number)->findChild<QLineEdit *>(), Qt::Key_Return);
}

QPlainTextEdit *ValuesPane(QDialog *dialog)
{
    return Child<QPlainTextEdit>(dialog, "Memo2");
}

// Adds a row to the selection, as Ctrl+click does.
void CtrlClickRow(QTreeWidget *list, int row)
{
    // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
    // the list around it.
    const QRect rect = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
}

QString RowText(QDialog *dialog, int row, int column)
{
    return Versions(dialog)->topLevelItem(row)->text(column);
}

// The copies of the save at path, newest first.
QStringList CopiesOf(const QString &path)
{
    // After SaveTwice the first path holds the file as it was before the second save, versions[1],
    // and the last one holds the file as first written, versions[0].
    QStringList copies;
    for (const auto &copy :
         savedata::ListBackups(BackupsFolder().toStdString(), path.toStdString()))
        copies << QString::fromStdString(copy.path.string());
    return copies;
}

bool Enabled(QDialog *dialog, const char *button)
{
    return Child<QPushButton>(dialog, button)->isEnabled();
}

} // namespace

// Many tests start from SaveTwice and then work in the dialog through InHistory. The rows are then
// known: row 0 is the file now (versions[2]), row 1 the newer copy (versions[1]), row 2 the older
// copy (versions[0]). Of the buttons, Button1 restores, Button2 opens the folder, Button4 exports
// and Button5 deletes.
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
    void restorePutsBackTheCopyAskedAboutWhenCopiesComeAndGo_data();
    void restorePutsBackTheCopyAskedAboutWhenCopiesComeAndGo();
    void restoreThatFailsIsShownAndKeepsTheFile();
    void restoreThatFailsPartWayOffersTheFileAsItWas();
    void folderButtonOpensTheBackupsFolder();
    void keyboardAsInTheEditDialogs();
    void refusedLoadOffersTheHistoryOfThatFile_data();
    void refusedLoadOffersTheHistoryOfThatFile();
    void rightClickMenuWithNothingLoaded();
    void resizesWithBothPanesGrowing();
    void twoVersionsCompareWithEachOther();
    void aCutShortFileStillShowsEachCopysValues();
    void aCopyThatCannotBeASaveIsMarkedAndNotRestorable();
    void aCopyGoneBeforeTheQuestionIsNamedAndTheRowsRefreshed();
    void rowsFollowTheFilesWhileOpen();
    void exportWritesTheCopyAndKeepsABackupOfWhatItReplaces();
    void deleteAsksAndRemovesOneCopy();
    void folderButtonMakesTheFolderOrSaysWhy();
    void aStrongholdEditIsOneLinePerField();
    void aPinIsKeptInTheIndexAndStopsADelete();
    void aNoteIsWrittenInPlaceAndSurvivesARestart();
    void aPinnedCopyOutlives25Saves();
    void aCopyWhoseContentNoLongerMatchesItsHashIsDamaged();
    void messageBoxesKeepNamesWhole();
    void originsSayWhereEachCopyCameFrom();
    void theTitleNamesTheSaveByItsPathCutOnlyWhereItMust();

private:
    // Loads the standard save, then writes it twice: busyo 0's soldiers 50 → 60, then the
    // treasury 123456 → 1000. Returns the three versions of the file, oldest first.
    QList<QByteArray> SaveTwice(EditorSession &editor, const QString &path);
    // Runs action in 履歴 opened by Ctrl+H.
    bool InHistory(EditorSession &editor, const std::function<void(QDialog *)> &action);
};

// The folder openers capture locals of their test by reference and the FaultLayer is a local too,
// so both hooks are taken out before another test can reach them.
void HistoryDialogTest::cleanup()
{
    SetFolderOpener({});
    SetHistoryFiles(nullptr);
    MainWindowCase::cleanup();
}

// Each save keeps a copy of what it overwrites, so two saves leave two copies. The list returned
// is the bytes before, between and after them, and versions[2] is what the file holds. The
// messages of the setup are cleared so that a test counts only its own.
QList<QByteArray> HistoryDialogTest::SaveTwice(EditorSession &editor, const QString &path)
{
    QList<QByteArray> versions{ReadAll(path)};
    editor.Load(path);
    editor.pages()->setCurrentIndex(1);
    // The action must be armed before ClickRow opens the dialog. CSpinEdit2 holds soldiers in
    // hundreds: 60 shows as 6000 in the roster.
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

// The action runs while PressCtrlH is still waiting on the dialog, so it may capture the caller's
// locals by reference, and what it stored is ready once this returns. False means that no dialog
// opened. The dialog pointer is of use only inside the action.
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
    QTest::addColumn<QString>("menu"); // empty: Qt's own menu of the control
    QTest::newRow("background") << "Form1" << 0 << "FileMenu";
    QTest::newRow("読込") << "Button2" << 0 << "FileMenu";
    QTest::newRow("書込") << "Button3" << 0 << "FileMenu";
    QTest::newRow("終了") << "Button4" << 0 << "FileMenu";
    QTest::newRow("推奨値") << "Button1" << 0 << "FileMenu";
    QTest::newRow("a label") << "Label11" << 0 << "FileMenu";
    // Each roster has its own: the window's commands, then the house-wide preset.
    QTest::newRow("busyo roster") << "ListView1" << 1 << "ListView1Menu";
    QTest::newRow("kyoten roster") << "ListView2" << 2 << "ListView2Menu";
    QTest::newRow("treasury field") << "CSpinEdit1" << 0 << QString();
    QTest::newRow("fleet field") << "CSpinEdit7" << 0 << QString();
    QTest::newRow("house box") << "ComboBox1" << 0 << QString();
}

void HistoryDialogTest::rightClickMenu()
{
    QFETCH(QString, control);
    QFETCH(int, page);
    QFETCH(QString, menu);
    EditorSession editor;
    editor.pages()->setCurrentIndex(page);
    // findChild searches below the window only, so Form1, the window itself, needs its own branch.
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
    // For a control that keeps Qt's own menu, only the name is checked, to show that none of the
    // window's menus took its place; the entries are Qt's and are not compared.
    if (menu.isEmpty()) {
        QVERIFY(!popup.name.endsWith(QStringLiteral("Menu")));
        return;
    }
    QCOMPARE(popup.name, menu);
    // An empty text is a separator, and what follows a tab is the shortcut shown beside the entry.
    // A roster's menu is the same nine entries plus a separator and the preset, eleven in all.
    QStringList entries{"読込\tCtrl+O",  "書込\tCtrl+S",     "履歴\tCtrl+H",           "",
                        "再読込\tF5",    "元に戻す\tCtrl+Z", "やり直す\tCtrl+Shift+Z", "",
                        "バージョン情報"};
    if (menu != QStringLiteral("FileMenu"))
        entries << ""
                << "この勢力の全員に推奨値";
    QCOMPARE(popup.entries, entries);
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
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    QList<QStringList> rows;
    QStringList differences;
    NextModal modal([&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("履歴 - ") + path);
        QVERIFY(dialog->isModal());
        const QTreeWidgetItem *header = Versions(dialog)->headerItem();
        QStringList headers;
        for (int column = 0; column < header->columnCount(); ++column)
            headers << header->text(column);
        QCOMPARE(headers, (QStringList{"日時", "由来", "ピン", "確認", "サイズ", "内容", "メモ"}));
        rows = Rows(Versions(dialog));
        // The first text is taken before any click. It is that of row 1, the newer copy, which is
        // the row the list opens on; tests that press a button without clicking a row rely on
        // this.
        differences << DifferenceText(dialog);
        ClickRow(Versions(dialog), 2);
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
        // Handled as a backspace, Ctrl+H would change the field's text, so the text is compared as
        // well as the dialog opening.
        const QString before = field->findChild<QLineEdit *>()->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(field->findChild<QLineEdit *>()->text(), before);
    } else {
        PressCtrlH(editor);
    }
    QVERIFY(modal.ran());

    // The file now, then the copies newest first.
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][0], QStringLiteral("今のファイル"));
    const QRegularExpression localTime(
        QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const QStringList &row : rows) {
        // Row 0 carries a label in place of a time and is let through by the comparison with
        // rows[0].
        QVERIFY2(row == rows[0] || localTime.match(row[0]).hasMatch(), qPrintable(row[0]));
        QCOMPARE(row[SizeColumn], QStringLiteral("20480 バイト"));
    }
    // The times have whole seconds and a fixed width, so text order is time order. Two saves can
    // fall in the same second, hence >= and not >.
    QVERIFY(rows[1][0] >= rows[2][0]);
    // A summary compares its copy with the file now, not with the next copy: soldiers and treasury
    // both changed since the older copy was made, only the treasury since the newer.
    QCOMPARE(rows[1][SummaryColumn], QStringLiteral("資金"));
    QCOMPARE(rows[2][SummaryColumn], QStringLiteral("武将 1 / 資金"));
    QCOMPARE(differences,
             (QStringList{"資金 123456 → 1000", "髙山一郎　兵数 50 → 60\n資金 123456 → 1000"}));
}

void HistoryDialogTest::aFileNeverWrittenHasNoVersions()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(Versions(dialog)->topLevelItemCount(), 1); // the file now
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
    TypeField(editor, 2, "99");
    // The folder also holds backups.index, which this count includes, so only the growth by one is
    // tested further down.
    const int backups = QDir(BackupsFolder()).entryList(QDir::Files).size();
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button1");
        // A restore that works closes the dialog by itself; in the tests where it fails or is
        // declined the dialog stays open.
        QVERIFY(!dialog->isVisible());
    }));

    QCOMPARE(recorder->questions, QStringList{RestoreQuestion});
    QVERIFY(recorder->askedQuestions.first().informative.contains(
        "今のファイルとの違い：武将 1 / 資金"));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Restored}}));
    // The copy kept holds the file as it was before the restore, and is named so.
    QCOMPARE(recorder->messages.first().informative.split('\n').value(0), BeforeRestoreLabel);
    QCOMPARE(ReadAll(path), versions[0]);
    QCOMPARE(Inode(path), inode);
    // The file as it was became one more version.
    QCOMPARE(QDir(BackupsFolder()).entryList(QDir::Files).size(), backups + 1);
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    // 5000 soldiers instead of 6000, and below it 1 instead of the typed 99, show that the
    // restored file was loaded anew, not only written to disk.
    QCOMPARE(Rows(editor.busyoList()).first(),
             (QStringList{"0", "髙山一郎", "80", "5000", "2000", "50"}));
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    // That copy is offered too, and putting it back returns to the file before the restore.
    recorder->questions.clear();
    recorder->messages.clear();
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        // Four rows: the file now, the copy made by the restore, and the two from SaveTwice. The
        // oldest now equals the file. No row is clicked, so Button1 acts on row 1, the copy made
        // by the restore, and brings back versions[2].
        QCOMPARE(Versions(dialog)->topLevelItemCount(), 4);
        QCOMPARE(Versions(dialog)->topLevelItem(3)->text(SummaryColumn),
                 QStringLiteral("同じ内容"));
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
    TypeField(editor, 2, "99");
    bool stillOpen = false;
    // The recorder's answer is left as it is when the test starts, which counts as no. The
    // visibility is stored inside the action because the dialog is not to be touched after
    // InHistory returns.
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

void HistoryDialogTest::restorePutsBackTheCopyAskedAboutWhenCopiesComeAndGo_data()
{
    QTest::addColumn<bool>("added");
    QTest::newRow("a newer copy removed") << false;
    QTest::newRow("a newer copy added") << true;
}

void HistoryDialogTest::restorePutsBackTheCopyAskedAboutWhenCopiesComeAndGo()
{
    QFETCH(bool, added);
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    // While the question is open (a file manager beside it, say) the rows are recomputed.
    bool changed = false;
    // The hook runs while the question is up and then answers yes. Removing the newest copy moves
    // the chosen one from row 2 to row 1; adding one moves it to row 3, and row 2 then holds
    // versions[1]. Only a restore that remembers the copy and not the row ends with versions[0].
    SetQuestionHook([&](const ShownMessage &) {
        const QString newest = CopiesOf(path).first();
        // The added file has the newest copy's name with 01 for 00 after the time stamp: same
        // content and time, another file.
        changed = added ? QFile::copy(newest, QString(newest).replace(QStringLiteral("Z.00.bak"),
                                                                      QStringLiteral("Z.01.bak")))
                        : QFile::remove(newest);
        // qWait keeps the event loop running, so the dialog can notice the change and rebuild its
        // rows before the answer is given.
        QTest::qWait(600);
        return true;
    });
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button1");
    }));
    QVERIFY(changed);
    QCOMPARE(ReadAll(path), versions[0]);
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
        // Unless the restore checks the copy anew, it would put 100 bytes in place of the save. It
        // has to refuse with a message, and neither the file nor the loaded values may change.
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
    // One answer serves both questions: yes to the restore, which fails, then yes to putting the
    // file back as it was. The file ends as versions[2] and the dialog stays open.
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button1");
        QVERIFY(dialog->isVisible());
    }));
    // No edit is dropped, and the question says none.
    QCOMPARE(recorder->questions, (QStringList{RestoreQuestionClean, PutBackQuestion}));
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
    // The opener reads opens by reference, so changing the variable is enough to make the second
    // press fail; the dialog then falls back to a message with the path.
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
        // Eight Tabs from the list come back to it, so this is the whole ring in order.
        QCOMPARE(WalkTab(8), (QStringList{"Tabs1", "Memo1", "Button1", "Button4", "Button5",
                                          "Button2", "Button3", "ListView1"}));
        // Arrow keys pick a version; Enter asks to put it back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(DifferenceText(dialog),
                 QStringLiteral("髙山一郎　兵数 50 → 60\n資金 123456 → 1000"));
        // The answer is no here, so after the question the dialog is still open for Escape to
        // close, and the file keeps versions[2].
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
    // A second save is loaded first, so that the refusal has a loaded file to fall back on: after
    // いいえ the title still names save.002. save.001 is then cut to 100 bytes, which the load must
    // refuse.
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
        // save.002 holds no edit: nothing is dropped.
        QCOMPARE(recorder->questions.last(), RestoreQuestionClean);
        // The newest copy is versions[1], made before the treasury changed but after the soldiers
        // did; hence 6000 in the roster.
        QCOMPARE(ReadAll(path), versions[1]);
        QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
        QCOMPARE(Rows(editor.busyoList()).first().at(3), QStringLiteral("6000"));
    } else {
        QCOMPARE(recorder->questions.size(), 1);
        QCOMPARE(ReadAll(path).size(), 100);
        QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    }
}

void HistoryDialogTest::rightClickMenuWithNothingLoaded()
{
    EditorSession editor;
    // 読込, 書込, 履歴.
    const RightClick before(editor.form());
    QTRY_VERIFY(before.shown);
    // Only the first three entries are compared: without a file there is nothing to write and no
    // history, so only 読込 is enabled.
    QCOMPARE(before.enabled.mid(0, 3), (QList<bool>{true, false, false}));
    editor.Load(Write("save.001", StandardSave()));
    const RightClick after(editor.form());
    QTRY_VERIFY(after.shown);
    QCOMPARE(after.enabled.mid(0, 3), (QList<bool>{true, true, true}));
}

void HistoryDialogTest::resizesWithBothPanesGrowing()
{
    EditorSession editor;
    SaveTwice(editor, Write("save.001", StandardSave()));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(dialog->minimumSize(), QSize(560, 369));
        QVERIFY(dialog->maximumSize().width() > 560);
        QWidget *list = Versions(dialog);
        QWidget *pane = Child<QPlainTextEdit>(dialog, "Memo1");
        dialog->resize(560, 369);
        // The layout places the panes when events are processed; without this the sizes read next
        // could be those from before the resize.
        QCoreApplication::processEvents();
        const QSize listBefore = list->size(), paneBefore = pane->size();
        dialog->resize(900, 700);
        QCoreApplication::processEvents();
        QVERIFY(list->width() > listBefore.width() && list->height() > listBefore.height());
        QVERIFY(pane->width() > paneBefore.width() && pane->height() > paneBefore.height());
        // Read by screen readers, and the whole summary where a column cuts it.
        QVERIFY(!list->accessibleName().isEmpty());
        QVERIFY(!pane->accessibleName().isEmpty());
        const QTreeWidgetItem *row = Versions(dialog)->topLevelItem(2);
        QCOMPARE(row->toolTip(SummaryColumn), row->text(SummaryColumn));
    }));
}

void HistoryDialogTest::twoVersionsCompareWithEachOther()
{
    EditorSession editor;
    SaveTwice(editor, Write("save.001", StandardSave()));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        // The two copies: the older one's values before the arrow.
        ClickRow(Versions(dialog), 1);
        CtrlClickRow(Versions(dialog), 2);
        // The treasury is missing from the text because both copies hold 123456; it changed only
        // with the second save.
        QCOMPARE(DifferenceText(dialog), QStringLiteral("髙山一郎　兵数 50 → 60"));
        QVERIFY(Child<QLabel>(dialog, "Label2")->text().contains(RowText(dialog, 2, 0)));
        // Restore, export and delete each act on one copy, so with two selected none of them may
        // be pressed.
        for (const char *button : {"Button1", "Button4", "Button5"})
            QVERIFY2(!Enabled(dialog, button), button);
        // The values shown are those of the row the cursor is on, and the heading names it.
        auto *tabs = Child<QTabWidget>(dialog, "Tabs1");
        tabs->setCurrentIndex(1);
        const QString heading = Child<QLabel>(dialog, "Label2")->text();
        QVERIFY2(heading.startsWith(RowText(dialog, 2, 0)), qPrintable(heading));
        // The second Ctrl+click on row 2 takes it out of the selection again. Then row 0 joins row
        // 1 and gets the cursor, and the heading must move to the file now although row 1 is still
        // selected.
        CtrlClickRow(Versions(dialog), 2);
        CtrlClickRow(Versions(dialog), 0);
        QVERIFY(
            Child<QLabel>(dialog, "Label2")->text().startsWith(QStringLiteral("今のファイルの値")));
        ClickRow(Versions(dialog), 0);
        QVERIFY(
            Child<QLabel>(dialog, "Label2")->text().startsWith(QStringLiteral("今のファイルの値")));
        tabs->setCurrentIndex(0);
        // A copy and the file now: as for the copy alone.
        ClickRow(Versions(dialog), 0);
        // Row 0 stands for the file, so selecting it beside row 2 must read the same as row 2
        // alone, which is already compared with the file.
        CtrlClickRow(Versions(dialog), 2);
        QCOMPARE(DifferenceText(dialog),
                 QStringLiteral("髙山一郎　兵数 50 → 60\n資金 123456 → 1000"));
        ClickRow(Versions(dialog), 2);
        QVERIFY(Enabled(dialog, "Button1"));
    }));
}

void HistoryDialogTest::aCutShortFileStillShowsEachCopysValues()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    // With 10 bytes there is little left to compare with, yet the values pane reads each copy
    // alone: 60 soldiers in the newer, 50 in the older. The summary then names the size as a
    // difference.
    QVERIFY(QFile::resize(path, 10));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 1);
        const QString newer = ValuesPane(dialog)->toPlainText();
        QVERIFY2(newer.contains("髙山一郎　戦闘能力 80　兵数 60　鉄砲数 20　大筒数 5"),
                 qPrintable(newer));
        QVERIFY(newer.contains("\n資金 123456\n"));
        QVERIFY(newer.contains("コウラギ　木船/鉄砲 1"));
        ClickRow(Versions(dialog), 2);
        QVERIFY(ValuesPane(dialog)->toPlainText().contains("髙山一郎　戦闘能力 80　兵数 50"));
        QVERIFY(RowText(dialog, 2, SummaryColumn).endsWith("サイズ"));
    }));
}

void HistoryDialogTest::aCopyThatCannotBeASaveIsMarkedAndNotRestorable()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    // The last path is the oldest copy, row 2. It is cut and the index removed before the dialog
    // opens, so the rows are built from what is left: too short for one, unchecked for the other,
    // and no origin known.
    QVERIFY(QFile::resize(CopiesOf(path).last(), 100));
    // Without the index, no copy's hash is known: checked by size and look alone.
    QVERIFY(QFile::remove(BackupsFolder() + QStringLiteral("/backups.index")));
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(RowText(dialog, 2, CheckColumn), QStringLiteral("短すぎる"));
        QCOMPARE(RowText(dialog, 1, CheckColumn), QStringLiteral("未確認"));
        QCOMPARE(RowText(dialog, 1, OriginColumn), QString());
        ClickRow(Versions(dialog), 2);
        QVERIFY(!Enabled(dialog, "Button1"));
        QVERIFY(!Enabled(dialog, "Button4"));
        // A copy that can be neither restored nor exported can still be deleted.
        QVERIFY(Enabled(dialog, "Button5"));
        QVERIFY(DifferenceText(dialog).startsWith(CopyTooShort));
        // Enter means この版に戻す, which is not there to press.
        QTest::keyClick(Versions(dialog), Qt::Key_Return);
    }));
    QVERIFY(recorder->questions.isEmpty());
}

void HistoryDialogTest::aCopyGoneBeforeTheQuestionIsNamedAndTheRowsRefreshed()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    recorder->answer = true;
    int rowsAfter = 0;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        // The copy vanishes after the rows were built, and the button is pressed straight away, so
        // the check made on pressing has to find it gone. No question may come up, since there is
        // nothing to put back; the rows go from three to two.
        QVERIFY(QFile::remove(CopiesOf(path).first()));
        Press(dialog, "Button1");
        rowsAfter = Versions(dialog)->topLevelItemCount();
    }));
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(recorder->messages.size(), 1);
    QCOMPARE(recorder->messages.first().text, VersionNotASave);
    QVERIFY(recorder->messages.first().informative.contains(CopyGone));
    QCOMPARE(rowsAfter, 2);
    QCOMPARE(ReadAll(path), versions[2]);
}

void HistoryDialogTest::rowsFollowTheFilesWhileOpen()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        QCOMPARE(RowText(dialog, 2, SummaryColumn), QStringLiteral("武将 1 / 資金"));
        // The game writes the file in place: the rows compare with what it holds now.
        QFile file(path);
        // ReadWrite keeps the existing content and writes over it from the start; both versions
        // have the same length, so the file ends as exactly versions[0] with the same inode.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write(versions[0]) == versions[0].size());
        file.close();
        QTRY_COMPARE_WITH_TIMEOUT(RowText(dialog, 2, SummaryColumn), QStringLiteral("同じ内容"),
                                  2000);
        // The copy in row 1 has 60 soldiers, the file 50 again; the treasury is 123456 in both.
        QCOMPARE(RowText(dialog, 1, SummaryColumn), QStringLiteral("武将 1"));
        // Then it saves through a new file renamed over the old one, twice.
        for (const QByteArray &content : {versions[1], versions[0]}) {
            const QString fresh = path + QStringLiteral(".new");
            QFile out(fresh);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
            out.close();
            // std::rename puts the new file over the existing one, which QFile::rename refuses to
            // do. After the first rename the path leads to another file, so the second shows that
            // the dialog still follows the path.
            QVERIFY(std::rename(QFile::encodeName(fresh).constData(),
                                QFile::encodeName(path).constData()) == 0);
            const QString same =
                content == versions[1] ? QStringLiteral("同じ内容") : QStringLiteral("武将 1");
            QTRY_COMPARE_WITH_TIMEOUT(RowText(dialog, 1, SummaryColumn), same, 2000);
        }
        // A copy damaged in place is marked at once.
        QFile damaged(CopiesOf(path).last());
        // One byte changes and the size stays, so only a comparison of contents against the index
        // can find it.
        QVERIFY(damaged.open(QIODevice::ReadWrite) && damaged.seek(100) && damaged.write("x") == 1);
        damaged.close();
        QTRY_COMPARE_WITH_TIMEOUT(RowText(dialog, 2, CheckColumn), QStringLiteral("内容が違う"),
                                  2000);
        // A copy removed beside the dialog goes from the list.
        QVERIFY(QFile::remove(CopiesOf(path).first()));
        QTRY_COMPARE_WITH_TIMEOUT(Versions(dialog)->topLevelItemCount(), 2, 2000);
    }));
}

void HistoryDialogTest::exportWritesTheCopyAndKeepsABackupOfWhatItReplaces()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    TestSave other = StandardSave();
    const QString existing = Write("save.002", other);
    const QByteArray before = ReadAll(existing);
    QDir(dir->path()).mkpath(QStringLiteral("elsewhere"));
    const QString fresh = dir->filePath(QStringLiteral("elsewhere/save.003"));
    recorder->answer = true;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        // Row 1 is exported twice: first over an existing save, then to a new file in another
        // folder. The first must leave one copy of what it replaced, and the second has nothing to
        // keep.
        ClickRow(Versions(dialog), 1);
        SetNextExportName(existing);
        Press(dialog, "Button4");
        QVERIFY(LastExportSuggestion().startsWith(dir->filePath(QStringLiteral("save.001 "))));
        SetNextExportName(fresh);
        Press(dialog, "Button4");
        QVERIFY(dialog->isVisible());
    }));
    QCOMPARE(recorder->messages.size(), 2);
    QCOMPARE(recorder->messages[0].text, Exported);
    QCOMPARE(ReadAll(existing), versions[1]);
    QCOMPARE(ReadAll(fresh), versions[1]);
    // What save.002 held is kept, as a 書込 keeps it; the loaded save is untouched.
    const QStringList kept = CopiesOf(existing);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(ReadAll(kept.first()), before);
    QVERIFY(recorder->messages[0].informative.contains(QFileInfo(kept.first()).fileName()));
    QCOMPARE(ReadAll(path), versions[2]);
    // 読込 still starts where the save was loaded from.
    editor.Load(QString());
    // The export into elsewhere must not move the folder in which 読込 starts.
    QCOMPARE(LastStartFolder(), dir->path());
}

void HistoryDialogTest::deleteAsksAndRemovesOneCopy()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    const QStringList copies = CopiesOf(path);
    int rowsAfter = 0;
    // One run per answer: after no, the copy must still be there for the second run to click, and
    // rowsAfter keeps the count of the run answered yes, the file and one copy.
    for (const bool answer : {false, true}) {
        recorder->answer = answer;
        QVERIFY(InHistory(editor, [&](QDialog *dialog) {
            ClickRow(Versions(dialog), 2);
            Press(dialog, "Button5");
            rowsAfter = Versions(dialog)->topLevelItemCount();
        }));
    }
    QCOMPARE(recorder->questions, (QStringList{DeleteQuestion, DeleteQuestion}));
    QCOMPARE(rowsAfter, 2);
    QCOMPARE(CopiesOf(path), QStringList{copies.first()});
}

void HistoryDialogTest::folderButtonMakesTheFolderOrSaysWhy()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    // Nothing has been saved in this test, and the folder is removed if it is there, so the button
    // has to create it before opening it.
    QDir(BackupsFolder()).removeRecursively();
    QList<QUrl> opened;
    SetFolderOpener([&](const QUrl &folder) {
        opened << folder;
        return true;
    });
    QVERIFY(InHistory(editor, [](QDialog *dialog) { Press(dialog, "Button2"); }));
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(BackupsFolder())});
    QVERIFY(QFileInfo(BackupsFolder()).isDir());
    QVERIFY(recorder->messages.isEmpty());

    // A state folder that is a file: no folder can be made there, and the message says why.
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // A path below a plain file cannot be created, so making the folder must fail. The opener is
    // not called then: opened still has the one entry of the first press.
    const QString blocked = dir->filePath(QStringLiteral("not-a-folder"));
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));
    QVERIFY(InHistory(editor, [](QDialog *dialog) { Press(dialog, "Button2"); }));
    // The old value goes back into the environment so that later tests keep their state folder.
    qputenv("XDG_STATE_HOME", state);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(recorder->messages.size(), 1);
    QCOMPARE(recorder->messages.first().text, FolderNotMade);
    QVERIFY(recorder->messages.first().informative.contains("理由："));
}

void HistoryDialogTest::aStrongholdEditIsOneLinePerField()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    editor.pages()->setCurrentIndex(2);
    NextModal edit([](QDialog *dialog) {
        Child<TCSpinEdit>(dialog, "CSpinEdit1")->setValue(80); // 城強度, both its copies
        Child<TCSpinEdit>(dialog, "CSpinEdit4")->setValue(90); // 兵糧, both too
        Press(dialog, "Button2");
    });
    ClickRow(editor.kyotenList(), 0);
    QVERIFY(edit.ran());
    editor.Save();
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        // The summary counts strongholds, the text below lists fields: three changed fields in one
        // stronghold still give 拠点 1.
        QCOMPARE(RowText(dialog, 1, SummaryColumn), QStringLiteral("拠点 1"));
        // OK writes the garrison shown (31) into its first copy (30) too: that field changed.
        QCOMPARE(DifferenceText(dialog), QStringLiteral("霧ヶ谷城　城強度 41 → 80\n"
                                                        "霧ヶ谷城　城守兵数 30 → 31\n"
                                                        "霧ヶ谷城　兵糧 51 → 90"));
    }));
}

void HistoryDialogTest::aPinIsKeptInTheIndexAndStopsADelete()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    const QString older = CopiesOf(path).last();
    recorder->answer = true;
    QString heading;
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        QTreeWidgetItem *row = Versions(dialog)->topLevelItem(2);
        QCOMPARE(row->checkState(PinColumn), Qt::Unchecked);
        // Ticking the box in the row is what pins the copy; the wait on Label1 shows that the
        // dialog has taken the change in before the delete is tried.
        row->setCheckState(PinColumn, Qt::Checked);
        QTRY_VERIFY(Child<QLabel>(dialog, "Label1")->text().contains("削除されません"));
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button5");
    }));
    // Asked nothing: the message says to unpin first.
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(recorder->messages.size(), 1);
    QVERIFY(QFileInfo::exists(older));
    // The index is read from disk and not through the dialog, which shows that the pin was written
    // to it and not only displayed.
    const auto index =
        savedata::ReadBackupIndex(savedata::PosixFiles(), BackupsFolder().toStdString());
    const savedata::BackupEntry *entry =
        savedata::FindBackupEntry(index, QFileInfo(older).fileName().toStdString());
    QVERIFY(entry && entry->pinned);

    // Shown again from the index; unpinned (by Space on the row), it can go.
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        QTreeWidgetItem *row = Versions(dialog)->topLevelItem(2);
        QCOMPARE(row->checkState(PinColumn), Qt::Checked);
        ClickRow(Versions(dialog), 2);
        QTest::keyClick(Versions(dialog), Qt::Key_Space);
        QTRY_VERIFY(!Child<QLabel>(dialog, "Label1")->text().contains("削除されません"));
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button5");
    }));
    QCOMPARE(recorder->questions, QStringList{DeleteQuestion});
    QVERIFY(!QFileInfo::exists(older));
}

void HistoryDialogTest::aPinnedCopyOutlives25Saves()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    // Five copies from years ago, each a content of its own, known to the index.
    const QString name = QFileInfo(CopiesOf(path).first()).fileName();
    // The end of the name has a fixed length: 20270102T204919.123456Z.00.bak is 30 characters, a
    // time stamp of 23 followed by .00 and .bak. Cutting 30 leaves everything before the stamp,
    // the dot included, and the older stamps are added to that.
    const QString prefix = name.left(name.size() - 30); // up to the time stamp
    QStringList aged;
    for (int i = 1; i <= 5; ++i) {
        QByteArray bytes = versions[0];
        // Writing 1 to 5 at the same offset gives five contents that differ from one another. The
        // digest further down is taken from the finished file, so the index entry matches it and
        // the copy counts as intact.
        bytes[20000] = char(i);
        const QString copy = BackupsFolder() + QLatin1Char('/') + prefix +
                             QStringLiteral("2020010%1T000000.000000Z.00.bak").arg(i);
        QFile out(copy);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        savedata::BackupEntry entry;
        entry.fileName = QFileInfo(copy).fileName().toStdString();
        entry.origin = savedata::BackupOrigin::BeforeSave;
        entry.digest = *savedata::DigestOfFile(savedata::PosixFiles(), copy.toStdString());
        QVERIFY(
            savedata::AddBackupEntry(savedata::PosixFiles(), BackupsFolder().toStdString(), entry));
        aged << copy;
    }
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QTreeWidget *list = Versions(dialog);
        // Rows run newest first, so the copy from 2020/01/01 is the last item, whatever number of
        // copies stands above it.
        QTreeWidgetItem *oldest = list->topLevelItem(list->topLevelItemCount() - 1);
        QVERIFY(oldest->text(MadeColumn).startsWith("2020/01/01"));
        oldest->setCheckState(PinColumn, Qt::Checked);
        QTRY_VERIFY(Child<QLabel>(dialog, "Label1")->text().contains("削除されません"));
    }));
    // Each save carries another treasury, 2000 up to 2024, so that every one has a change to
    // write. aged.last(), dated 2020/01/05, is gone afterwards although it was younger than the
    // pinned one: age alone would have taken aged.first() before it.
    for (int i = 0; i < 25; ++i) {
        editor.field(1)->setValue(2000 + i);
        editor.Save();
    }
    // The other old copies went as 書込 made room; the pinned one stays, pinned.
    QVERIFY(QFileInfo::exists(aged.first()));
    QVERIFY(!QFileInfo::exists(aged.last()));
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QTreeWidget *list = Versions(dialog);
        QTreeWidgetItem *oldest = list->topLevelItem(list->topLevelItemCount() - 1);
        QVERIFY(oldest->text(MadeColumn).startsWith("2020/01/01"));
        QCOMPARE(oldest->checkState(PinColumn), Qt::Checked);
    }));
}

void HistoryDialogTest::aNoteIsWrittenInPlaceAndSurvivesARestart()
{
    const QString path = Write("save.001", StandardSave());
    {
        // The first session ends with this block, before another is created, so what the second
        // one shows cannot come from the first one's memory.
        EditorSession editor;
        SaveTwice(editor, path);
        QVERIFY(InHistory(editor, [](QDialog *dialog) {
            ClickRow(Versions(dialog), 1);
            // F2 opens an editor in the row, which takes the focus; the cast makes sure that it is
            // a line edit before any text goes in.
            QTest::keyClick(Versions(dialog), Qt::Key_F2);
            auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(line);
            CommitInto(line, QStringLiteral("長篠の前"));
            QTest::keyClick(line, Qt::Key_Return);
            QTRY_COMPARE(RowText(dialog, 1, NoteColumn), QStringLiteral("長篠の前"));
        }));
    }
    // A new run of the editor reads it from the index.
    EditorSession again;
    again.Load(path);
    QVERIFY(InHistory(again, [](QDialog *dialog) {
        QCOMPARE(RowText(dialog, 1, NoteColumn), QStringLiteral("長篠の前"));
        QCOMPARE(Versions(dialog)->topLevelItem(1)->toolTip(NoteColumn),
                 QStringLiteral("長篠の前"));
    }));
    QVERIFY(recorder->messages.isEmpty());
}

void HistoryDialogTest::aCopyWhoseContentNoLongerMatchesItsHashIsDamaged()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    SaveTwice(editor, path);
    const QStringList copies = CopiesOf(path);
    for (const QString &copy : copies) {
        const std::filesystem::path file = copy.toStdString();
        savedata::BackupEntry entry;
        entry.fileName = file.filename().string();
        entry.origin = savedata::BackupOrigin::BeforeSave;
        // The hash must be taken while the bytes are still whole: done after the damage below, it
        // would describe the damaged content and the copy would pass as 正常.
        entry.digest = *savedata::DigestOfFile(savedata::PosixFiles(), file);
        QVERIFY(
            savedata::AddBackupEntry(savedata::PosixFiles(), BackupsFolder().toStdString(), entry));
    }
    // The older copy's bytes rot: same size, other content.
    QFile file(copies.last());
    // The write covers bytes 100 to 149, inside the file, so the length remains and a check by
    // size would miss it.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(100));
    QVERIFY(file.write(QByteArray(50, '\x5a')) == 50);
    file.close();
    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        QCOMPARE(RowText(dialog, 1, CheckColumn), QStringLiteral("正常"));
        QCOMPARE(RowText(dialog, 1, OriginColumn), QStringLiteral("書込前"));
        QCOMPARE(RowText(dialog, 2, CheckColumn), QStringLiteral("内容が違う"));
        ClickRow(Versions(dialog), 2);
        QVERIFY(!Enabled(dialog, "Button1"));
        QVERIFY(!Enabled(dialog, "Button4"));
        QVERIFY(DifferenceText(dialog).contains("壊れています"));
    }));
    QVERIFY(recorder->questions.isEmpty());
}

void HistoryDialogTest::originsSayWhereEachCopyCameFrom()
{
    EditorSession editor;
    const QString path = Write("save.001", StandardSave());
    const QList<QByteArray> versions = SaveTwice(editor, path);
    // Opens 履歴 afresh at each call, since the rows depend on what has been saved in between, and
    // reads row 1, the newest copy of the file loaded at that moment.
    const auto newestOrigin = [&] {
        QString origin;
        InHistory(editor, [&](QDialog *dialog) { origin = RowText(dialog, 1, OriginColumn); });
        return origin;
    };
    QCOMPARE(newestOrigin(), QStringLiteral("書込前"));

    recorder->answer = true;
    QVERIFY(InHistory(editor, [](QDialog *dialog) {
        ClickRow(Versions(dialog), 2);
        Press(dialog, "Button1");
    }));
    QCOMPARE(newestOrigin(), QStringLiteral("戻す前"));

    // The game saves; 書込 over it, answered はい, keeps the game's version first.
    QByteArray played = versions[2];
    // XOR with a mask other than zero always yields another byte, whatever was there.
    played[20000] = char(played[20000] ^ 0x11); // content no copy holds yet
    QFile game(path);
    QVERIFY(game.open(QIODevice::ReadWrite));
    QVERIFY(game.write(played) == played.size());
    game.close();
    // An edit is made so that 書込 has something to write over the game's version; answer is still
    // true from the restore above, so the question about the changed file is answered はい.
    editor.field(2)->setValue(7);
    editor.Save();
    QCOMPARE(recorder->questions.last(), ChangedSinceLoad);
    QCOMPARE(newestOrigin(), QStringLiteral("ゲームの保存"));

    // A save killed part-way, put back at the next load: what it left is kept too.
    const QString other = Write("save.002", StandardSave());
    LeaveAnUnfinishedSave(other);
    // A failed check inside LeaveAnUnfinishedSave returns only from that helper, so the test has
    // to look for the failure itself and stop.
    if (QTest::currentTestFailed())
        return;
    editor.Load(other);
    QCOMPARE(recorder->questions.last(), UnfinishedQuestion);
    QCOMPARE(newestOrigin(), QStringLiteral("途中の書込"));
}

void HistoryDialogTest::messageBoxesKeepNamesWhole()
{
    recorder.reset(); // the real boxes
    const QString name = QStringLiteral("save.001.1a2b3c4d.20270102T204919.123456Z.00.bak");
    const QString folder =
        QStringLiteral("~/.local/state/zomar-editor/backups/a-long-folder-name/and-another");
    const QString huge = QString(400, QLatin1Char('x'));
    for (const QString &informative :
         {QStringLiteral("2027/01/03 05:49:19　") + folder + QLatin1Char('\n') + name,
          huge + QLatin1Char('\n') + name}) {
        int height = 0, unwrapped = 0;
        QString shown, tip;
        NextModal box([&](QDialog *dialog) {
            dialog->show();
            QCoreApplication::processEvents();
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            QVERIFY(label);
            shown = label->text();
            tip = label->toolTip();
            // The same text is measured at the label's real width and at one that no line reaches.
            // Equal heights mean that no line was wrapped; a wrapped line would make the first
            // larger.
            height = label->heightForWidth(label->width());
            unwrapped = label->heightForWidth(100000);
            // ShowMessage waits until the box is closed, so it is rejected here to let the test go
            // on.
            dialog->reject();
        });
        ShowMessage(MessageIcon::Information, Restored, informative);
        QVERIFY(box.ran());
        // Each line on one line of the box: nothing wrapped.
        QVERIFY2(height == unwrapped, qPrintable(shown));
        if (informative.startsWith(huge)) {
            // Too long for any screen: cut in the middle, whole in the tooltip.
            QVERIFY(shown.contains(QChar(0x2026)));
            // Only the long first line may be cut: the copy's file name on the second line has to
            // be shown whole.
            QVERIFY(shown.endsWith(name));
            QCOMPARE(tip, informative);
        } else {
            QCOMPARE(shown, informative);
        }
    }
}

void HistoryDialogTest::theTitleNamesTheSaveByItsPathCutOnlyWhereItMust()
{
    // A save below the home folder, deep enough not to fit a narrow dialog.
    const QString home = QDir::homePath();
    // Sixty characters in one folder name make a path that fits at a width of 900 and not at 560.
    const QString deep = home + QStringLiteral("/Games/ZOMAR/") + QString(60, QLatin1Char('d'));
    QVERIFY(QDir().mkpath(deep));
    const QString path = deep + QStringLiteral("/save.001");
    QVERIFY(StandardSave().WriteTo(path) == path);
    EditorSession editor;
    editor.Load(path);
    const QString shown = QStringLiteral("~/Games/ZOMAR/") + QString(60, QLatin1Char('d')) +
                          QStringLiteral("/save.001");
    QVERIFY(InHistory(editor, [&](QDialog *dialog) {
        dialog->resize(900, 500);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("履歴 - ") + shown);
        auto *label = Child<QLabel>(dialog, "Label3");
        QCOMPARE(label->toolTip(), shown);
        dialog->resize(560, 369);
        QCoreApplication::processEvents();
        // At 560 the middle of the path gives way: the file name must stay readable at the end,
        // and the tooltip keeps the full path.
        QVERIFY(dialog->windowTitle().contains(QChar(0x2026)));
        QVERIFY(dialog->windowTitle().endsWith(QStringLiteral("/save.001")));
        QVERIFY(label->text().contains(QChar(0x2026)));
        QCOMPARE(label->toolTip(), shown);
    }));
    QDir(home + QStringLiteral("/Games")).removeRecursively();
}

QTEST_MAIN(HistoryDialogTest)
#include "HistoryDialogTest.moc"
