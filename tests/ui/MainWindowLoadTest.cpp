// Form1 loading a save: the rosters and fields it shows, a cancelled or failed load, and the
// rosters of every house. Bytes are checked in the files the tests write.

#include "tests/ui/MainWindowCase.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace testing_support::qtexts;

// Each test makes its own EditorSession, so no loaded file is carried over from an earlier test.
// The recorder is checked along with the window, because a load that works or is cancelled must
// show no message at all.
class MainWindowLoadTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void loadShowsFileRostersAndFields();
    void cancelledLoadChangesNothing();
    void failedLoadKeepsThePreviousFile_data();
    void failedLoadKeepsThePreviousFile();
    void failedFirstLoadLeavesNothingLoaded();
    void everyHouseHasItsRosters_data();
    void everyHouseHasItsRosters();
    void editedHouseTextSelectsOnlyAHouseName_data();
    void editedHouseTextSelectsOnlyAHouseName();
};

void MainWindowLoadTest::loadShowsFileRostersAndFields()
{
    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));

    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    // The columns are the record index, the name and four numbers, the last three shown scaled by
    // 100, 100 and 10: a stored 255 shows as 25500 or 2550. Record 5 has an empty name and must
    // still get its row.
    const QList<QStringList> busyoList = {
        {"0", "髙山一郎", "80", "5000", "2000", "50"},
        {"3", "ながいなまえだ", "255", "25500", "25500", "2550"},
        {"5", "", "1", "200", "300", "40"},
        {"101", "最後尾", "11", "1200", "1300", "140"},
    };
    QCOMPARE(Rows(editor.busyoList()), busyoList);
    const QList<QStringList> kyotenList = {
        {"0", "霧ヶ谷城", "40", "3000", "2000", "50", "60", "255000", "70000"},
        {"2", "砂丘砦", "1", "200", "300", "4", "5", "6000", "7000"},
        {"61", "端の城", "8", "800", "800", "8", "8", "8000", "8000"},
    };
    QCOMPARE(Rows(editor.kyotenList()), kyotenList);
    // The treasury comes first, then the six fleet fields.
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));
}

void MainWindowLoadTest::cancelledLoadChangesNothing()
{
    EditorSession editor;
    // An empty name stands for a file dialog that was cancelled. It is tried here with nothing
    // loaded, and again below over a loaded file.
    editor.Load(QString());
    QCOMPARE(editor.form()->windowTitle(), Caption);
    QCOMPARE(editor.busyoList()->topLevelItemCount(), 0);

    editor.Load(Write("save.002", StandardSave()));
    // An unsaved edit, so that a cancelled load which read the old file again would be noticed:
    // the field would fall back to 123456.
    editor.field(1)->setValue(99);
    const auto rows = Rows(editor.busyoList());
    editor.Load(QString());
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    QCOMPARE(Rows(editor.busyoList()), rows);
    QCOMPARE(editor.field(1)->value(), 99);
    QVERIFY(recorder->messages.isEmpty());
}

void MainWindowLoadTest::failedLoadKeepsThePreviousFile_data()
{
    QTest::addColumn<QString>("badFile");
    QTest::addColumn<int>("badSize"); // -1: no such file
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << "save.009" << -1 << OpenFailed;
    // This file can be opened but stops before the treasury's four bytes are complete, so it fails
    // at reading where the first row fails at opening.
    QTest::newRow("ends inside the treasury") << "save.008" << 19367 << ReadFailed;
}

void MainWindowLoadTest::failedLoadKeepsThePreviousFile()
{
    QFETCH(QString, badFile);
    QFETCH(int, badSize);
    QFETCH(QString, message);

    const QString good = Write("save.001", StandardSave());
    const QString bad = dir->filePath(badFile);
    QByteArray badBytes;
    // For the missing file nothing is written and badBytes stays empty; the last check then shows
    // that the save put no bytes there.
    if (badSize >= 0) {
        Write(badFile, TestSave(9, badSize));
        badBytes = ReadAll(bad);
    }

    EditorSession editor;
    editor.Load(good);
    // Taken before the bad load, so the checks catch a load that clears or half fills the rosters
    // before it fails.
    const auto busyoList = Rows(editor.busyoList());
    const auto kyotenList = Rows(editor.kyotenList());
    editor.Load(bad);

    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, message}}));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.busyoList()), busyoList);
    QCOMPARE(Rows(editor.kyotenList()), kyotenList);
    QCOMPARE(editor.fieldValues(), (QList<int>{123456, 1, 2, 3, 4, 5, 6}));

    // The editor still holds and names the first file, so the save goes there.
    editor.field(1)->setValue(777);
    editor.Save();
    // Only the last message is compared, as the error from the failed load is still first in the
    // list.
    QCOMPARE(recorder->messages.last(), (ShownMessage{MessageIcon::Information, Written}));
    QCOMPARE(ReadAll(good).mid(TreasuryAt, 4), Int32Le(777));
    QCOMPARE(ReadAll(bad), badBytes);
}

void MainWindowLoadTest::failedFirstLoadLeavesNothingLoaded()
{
    EditorSession editor;
    editor.Load(dir->filePath("save.404"));
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, OpenFailed}}));
    QCOMPARE(editor.form()->windowTitle(), Caption);
    // Choosing a house refills the rosters from the held file; with none held they must stay
    // empty.
    editor.houses()->setCurrentIndex(0);
    QCOMPARE(editor.busyoList()->topLevelItemCount(), 0);
    editor.Save();
    // Still only the load error: the save neither reports anything nor creates the file that could
    // not be opened.
    QCOMPARE(recorder->messages.size(), 1);
    QVERIFY(!QFile::exists(dir->filePath("save.404")));
}

void MainWindowLoadTest::everyHouseHasItsRosters_data()
{
    QTest::addColumn<int>("house");
    // The codes run from 1 to 22, the same range that EveryHouseSave fills.
    for (int house = 1; house <= 22; ++house)
        QTest::addRow("code %d", house) << house;
}

void MainWindowLoadTest::everyHouseHasItsRosters()
{
    QFETCH(int, house);
    EditorSession editor;
    editor.Load(Write("save.001", EveryHouseSave()));
    // The selector lists the houses in code order from 0, so code 1 is entry 0 and code 22 is
    // entry 21.
    editor.houses()->setCurrentIndex(house - 1);

    // For code 22 these are busyo 32 and 72 and kyoten 22 and 52. A house's rows come in record
    // order, which the checks on the first and second row below rely on.
    QCOMPARE(RecordIndexes(editor.busyoList()), (QList<int>{house + 10, house + 50}));
    QCOMPARE(RecordIndexes(editor.kyotenList()), (QList<int>{house, house + 30}));
    // The record was stored as {1, 2, 3, 4} and shows as 1, 200, 300 and 40.
    QCOMPARE(Rows(editor.busyoList()).first(),
             (QStringList{QString::number(house + 10), QStringLiteral("将%1").arg(house), "1",
                          "200", "300", "40"}));
    QCOMPARE(editor.kyotenList()->topLevelItem(1)->text(1), QStringLiteral("砦%1").arg(house));
}

void MainWindowLoadTest::editedHouseTextSelectsOnlyAHouseName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("busyoList");
    QTest::addColumn<QList<int>>("kyotenList");

    QTest::newRow("another house") << "武田家" << QList<int>{1} << QList<int>{4};
    QTest::newRow("back to 織田家") << "織田家" << QList<int>{0, 3, 5, 101} << QList<int>{0, 2, 61};
    // Text that is not a whole house name leaves the rosters of the house chosen before, which are
    // busyo 7 and no kyoten.
    QTest::newRow("part of a name") << "武田" << QList<int>{7} << QList<int>{};
    QTest::newRow("empty text") << "" << QList<int>{7} << QList<int>{};
}

void MainWindowLoadTest::editedHouseTextSelectsOnlyAHouseName()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, busyoList);
    QFETCH(QList<int>, kyotenList);

    EditorSession editor;
    editor.Load(Write("save.001", StandardSave()));
    // Moves away from the house shown after the load, so that the 織田家 row has a real change to
    // make.
    editor.houses()->setCurrentIndex(0);
    CommitInto(editor.houses()->lineEdit(), typed);

    QCOMPARE(editor.houses()->currentText(), typed);
    QCOMPARE(editor.houses()->count(), 22);
    QCOMPARE(RecordIndexes(editor.busyoList()), busyoList);
    QCOMPARE(RecordIndexes(editor.kyotenList()), kyotenList);
    // Return in an editable QComboBox adds the typed text as a new entry by default, so the count
    // is checked again after it.
    QTest::keyClick(editor.houses()->lineEdit(), Qt::Key_Return);
    QCOMPARE(editor.houses()->count(), 22);
}

QTEST_MAIN(MainWindowLoadTest)
#include "MainWindowLoadTest.moc"
