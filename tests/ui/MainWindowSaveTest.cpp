// Form1 saving: the treasury and fleet fields, the bytes written and kept, a failed save, a
// file changed since load, and the backup. Bytes are checked in the files the tests write.

#include "tests/ui/MainWindowCase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing_support::qtexts;

// The tests compare whole files before and after a save, so a byte written outside the treasury
// and fleet regions fails them even where the window shows nothing wrong.
class MainWindowSaveTest : public MainWindowCase
{
    Q_OBJECT

private slots:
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
};

void MainWindowSaveTest::saveBeforeAnyLoadDoesNothing()
{
    EditorSession editor;
    // The preset fills the fields even with no file loaded, so the save that follows has values to
    // write but no file to put them in, and must stay silent.
    editor.Press("Button1");
    editor.Save();
    editor.houses()->setCurrentIndex(2);
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(editor.busyoList()->topLevelItemCount(), 0);
    QCOMPARE(editor.kyotenList()->topLevelItemCount(), 0);
    QCOMPARE(editor.form()->windowTitle(), Caption);
}

void MainWindowSaveTest::loadThenSaveKeepsEveryByte()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    // Showing another house is no edit: the save must still leave each byte as it was.
    editor.houses()->setCurrentIndex(12);
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    QCOMPARE(ReadAll(path), before);
}

void MainWindowSaveTest::saveWritesTreasuryAndFleetFields()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    // Four different bytes, so a wrong byte order would show. They are stored as 04 03 02 01 over
    // 40 E2 01 00, which changes all four places.
    editor.field(1)->setValue(0x01020304);
    for (int n = 2; n <= 6; ++n)
        editor.field(n)->setValue(100 + n);
    // Typed but not yet interpreted: the save takes what the field shows, brought into range.
    TypeInto(editor.field(7), QStringLiteral("300"));
    editor.Save();

    const QByteArray after = ReadAll(path);
    QCOMPARE(Differences(before, after),
             (QList<int>{FleetAt, FleetAt + 1, FleetAt + 2, FleetAt + 3, FleetAt + 4, FleetAt + 5,
                         TreasuryAt, TreasuryAt + 1, TreasuryAt + 2, TreasuryAt + 3}));
    QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(0x01020304));
    // Fields 2 to 6 hold 102 to 106, which are the bytes 66 to 6A in hex. The 300 typed into field
    // 7 is cut to 255, the most one byte holds, and gives FF.
    QCOMPARE(after.mid(FleetAt, 6), QByteArray("\x66\x67\x68\x69\x6A\xFF"));
    QCOMPARE(editor.field(7)->text(), QStringLiteral("255"));
}

void MainWindowSaveTest::presetFillsTreasuryAndFleetFields()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    editor.Press("Button1");
    QCOMPARE(editor.fieldValues(), (QList<int>{900000, 20, 20, 20, 20, 20, 20}));
    // The preset changes only the fields; the file stays as it was until the save.
    QCOMPARE(ReadAll(path), before);

    editor.Save();
    const QByteArray after = ReadAll(path);
    QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(900000));
    QCOMPARE(after.mid(FleetAt, 6), QByteArray(6, char(20)));
}

void MainWindowSaveTest::enterOnAFocusedButtonPressesIt()
{
    EditorSession editor;
    auto *preset = Child<QPushButton>(editor.form(), "Button1");
    preset->setFocus();
    // A QPushButton answers to Return only if it is a default or auto-default button, so this
    // fails if the window does not see to it.
    QTest::keyClick(preset, Qt::Key_Return);
    QCOMPARE(editor.fieldValues(), (QList<int>{900000, 20, 20, 20, 20, 20, 20}));
}

void MainWindowSaveTest::negativeTreasuryShowsAndSavesZero()
{
    TestSave save = StandardSave();
    // The field cannot show a negative treasury, so a save without any edit still changes these
    // bytes, from FB FF FF FF for -5 to four zeros.
    save.Treasury(-5);
    const QString path = Write("save.001", save);
    EditorSession editor;
    editor.Load(path);
    QCOMPARE(editor.field(1)->text(), QStringLiteral("0"));
    editor.Save();
    QCOMPARE(ReadAll(path).mid(TreasuryAt, 4), Int32Le(0));
}

void MainWindowSaveTest::failedSaveReportsOnlyTheError()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    QFile file(path);
    // Cut short after the load, so the places the editor writes to now lie past the end. The size
    // check below shows that the save did not make the file longer.
    QVERIFY(file.resize(100));
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, WriteFailed}}));
    QCOMPARE(QFileInfo(path).size(), 100);
}

void MainWindowSaveTest::saveOverAFileChangedSinceLoadAsksFirst_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no keeps the game's file") << false;
    QTest::newRow("yes writes the regions") << true;
}

void MainWindowSaveTest::saveOverAFileChangedSinceLoadAsksFirst()
{
    QFETCH(bool, overwrite);
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    editor.field(1)->setValue(4242);

    // The game writes the file again while the editor holds it.
    QByteArray changed = ReadAll(path);
    // One byte is changed outside the regions the editor writes and one inside. Flipping bits with
    // a value other than zero makes sure that both really differ.
    changed[20000] = char(changed[20000] ^ 0x5A);
    changed[TreasuryAt] = char(changed[TreasuryAt] ^ 0x01);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(changed), changed.size());
    file.close();

    // The answer has to be set before Save, which asks the question while it runs.
    recorder->answer = overwrite;
    editor.Save();
    QCOMPARE(recorder->questions, QStringList{ChangedSinceLoad});
    const QByteArray after = ReadAll(path);
    if (overwrite) {
        QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
        QCOMPARE(after.mid(TreasuryAt, 4), Int32Le(4242));
        // Compared with the changed file, not the loaded one: the byte at 20000 must keep the
        // game's new value. The treasury goes from 41 E2 01 00 to 92 10 00 00 for 4242, so its
        // last byte stays the same.
        QCOMPARE(Differences(changed, after),
                 (QList<int>{TreasuryAt, TreasuryAt + 1, TreasuryAt + 2}));
        // What the editor wrote itself is known: the next save asks nothing.
        editor.Save();
        QCOMPARE(recorder->questions.size(), 1);
    } else {
        // After a no there is neither a success message nor an error, and the game's file is left
        // untouched.
        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(after, changed);
    }
}

void MainWindowSaveTest::saveKeepsABackupOfTheFileAsItWas()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    const QDir backups(StateFolder() + "/zomar-editor/backups");
    // The backup folder may already hold files from earlier saves, so its names are listed before
    // the save and taken away from the list afterwards. What is left must be the one new backup.
    const QStringList earlier = backups.entryList(QDir::Files);
    editor.field(1)->setValue(1);
    editor.Save();

    QStringList added = backups.entryList(QDir::Files);
    for (const QString &name : earlier)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    QCOMPARE(ReadAll(backups.filePath(added.first())), before);
    // Shows that the save did change the file, so the backup holds the old bytes and not simply a
    // copy of the current ones.
    QVERIFY(ReadAll(path) != before);
}

void MainWindowSaveTest::backupThatCannotBeMadeStopsTheSave()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray before = ReadAll(path);
    editor.field(1)->setValue(1);
    // A file where the state folder should be: no backup folder can be made.
    const QString blocked = Write("not-a-folder", TestSave(1, 10));
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));
    editor.Save();
    // Put back before the checks: a failing QCOMPARE leaves the function at once, and the blocked
    // path would then stay set for the tests that follow.
    qputenv("XDG_STATE_HOME", state);

    QCOMPARE(recorder->messages.size(), 1);
    QCOMPARE(recorder->messages.first().icon, MessageIcon::Error);
    QCOMPARE(recorder->messages.first().text, BackupFailed);
    // The backup comes before the writing, so when it fails the save file must still hold its old
    // bytes.
    QCOMPARE(ReadAll(path), before);
}

QTEST_MAIN(MainWindowSaveTest)
#include "MainWindowSaveTest.moc"
