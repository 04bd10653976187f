// Editing beside the running game: the notice when the game writes the loaded save, 再読込,
// undo and redo of every edit down to what 書込 writes, the house-wide preset, and the question
// before a file that is no save is loaded.

#include "tests/support/DemoSave.h"
#include "tests/support/RealisticSave.h"
#include "tests/ui/MainWindowCase.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <cstdio>
#include <random>

using namespace testing_support::qtexts;

namespace {

QWidget *Notice(const EditorSession &editor)
{
    return Child<QWidget>(editor.form(), "ChangeNotice");
}

// Made with the first change on disk, so none at all is none shown.
bool NoticeShown(const EditorSession &editor)
{
    const QWidget *notice = Notice(editor);
    return notice && notice->isVisible();
}

// What the game does: its new bytes over the file, in place, keeping the inode.
void RewriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
}

// The save folder itself made anew (restored from a copy, synchronised by a launcher).
void ReplaceFolder(const QString &path, const QByteArray &bytes)
{
    const QFileInfo save(path);
    const QString folder = save.absolutePath();
    const QString old = folder + QStringLiteral(".old");
    QDir().rename(folder, old);
    QVERIFY(QDir().mkpath(folder));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(QDir(old).removeRecursively());
}

// The other way a game saves: a new file renamed over the old one.
void ReplaceByRename(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".new");
    QFile file(fresh);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()),
             0);
}

// The standard save after the game's next save: warlord 0 has more troops and the treasury grew.
QByteArray GameSaved(QByteArray bytes)
{
    bytes[BusyoAt(0) + 19] = char(99);
    bytes.replace(TreasuryAt, 4, Int32Le(222222));
    return bytes;
}

// Milliseconds from now until the notice shows, or -1 after 2 s.
qint64 MsUntilNotice(const EditorSession &editor)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        if (NoticeShown(editor))
            return clock.elapsed();
        QTest::qWait(5);
    }
    return -1;
}

QAction *Entry(const QWidget *form, const char *name)
{
    return form->findChild<QAction *>(QString::fromLatin1(name));
}

void PressKeys(QKeyCombination keys)
{
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
}

// The house-wide preset of a roster, as its menu offers it; false when the entry is disabled.
bool HouseWidePreset(QTreeWidget *list)
{
    auto *menu = list->findChild<QMenu *>(list->objectName() + QStringLiteral("Menu"));
    if (!menu)
        return false;
    emit menu->aboutToShow();
    QAction *preset = list->findChild<QAction *>(QStringLiteral("HousePresetEntry"));
    if (!preset || !preset->isEnabled() || !menu->actions().contains(preset))
        return false;
    preset->trigger();
    return true;
}

void SetByte(QByteArray &bytes, int at, int value)
{
    bytes[at] = char(value);
}

} // namespace

class BesideTheGameTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void gameSaveBringsTheNoticeAndF5ShowsIt_data();
    void gameSaveBringsTheNoticeAndF5ShowsIt();
    void ownSaveBringsNoNotice();
    void noticeGoesWhenTheFileIsBackAsLoaded();
    void noticeSitsInTheTabRowAndTakesNoFocus();
    void reloadAsksOnlyWithUnsavedEdits_data();
    void reloadAsksOnlyWithUnsavedEdits();
    void overwriteQuestionNamesWhatChanged();
    void undoAndRedoDownToWhatIsWritten();
    void ctrlZUndoesTypingFirstAndArrowStepsMerge();
    void housePresetIsOneStepAndNeedsRows();
    void fileThatIsNoSaveAsksFirst_data();
    void fileThatIsNoSaveAsksFirst();
    void generatedSavesLoadWithoutAsking();
};

void BesideTheGameTest::gameSaveBringsTheNoticeAndF5ShowsIt_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("rewritten in place") << 0;
    QTest::newRow("replaced by a rename") << 1;
    QTest::newRow("in a folder made anew") << 2;
}

void BesideTheGameTest::gameSaveBringsTheNoticeAndF5ShowsIt()
{
    QFETCH(int, how);
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray loaded = ReadAll(path);
    QVERIFY(!NoticeShown(editor));

    // Twice, so the watch is known to survive a rename.
    for (int round = 1; round <= 2; ++round) {
        QByteArray next = GameSaved(loaded);
        next.replace(TreasuryAt, 4, Int32Le(222222 + round));
        if (how == 0)
            RewriteInPlace(path, next);
        else if (how == 1)
            ReplaceByRename(path, next);
        else
            ReplaceFolder(path, next);
        const qint64 ms = MsUntilNotice(editor);
        QVERIFY2(ms >= 0, "no notice within 2 s");
        std::printf("notice %lld ms after the write (%s, round %d)\n", static_cast<long long>(ms),
                    QTest::currentDataTag(), round);
        QCOMPARE(Notice(editor)->findChild<QLabel *>()->text(), ChangedNotice);
        // Against what was loaded last: the second time the warlord is as loaded already.
        const QString what =
            round == 1 ? QStringLiteral("（武将 1 / 資金）") : QStringLiteral("（資金）");
        QVERIFY2(Notice(editor)->toolTip().contains(what), qPrintable(Notice(editor)->toolTip()));
        QVERIFY(Notice(editor)->accessibleDescription().contains(what));

        // No unsaved edits: F5 reloads at once and shows the game's values.
        PressKeys(Qt::Key_F5);
        QVERIFY(recorder->questions.isEmpty());
        QCOMPARE(editor.field(1)->value(), 222222 + round);
        editor.pages()->setCurrentIndex(1);
        QCOMPARE(editor.busyoList()->topLevelItem(0)->text(3), QStringLiteral("9900"));
        QVERIFY(!NoticeShown(editor));
    }
    QVERIFY(recorder->messages.isEmpty());
}

void BesideTheGameTest::ownSaveBringsNoNotice()
{
    EditorSession editor;
    LoadStandardSave(editor);
    editor.field(1)->setValue(4321);
    editor.Save();
    editor.Press("Button1");
    editor.Save();
    QTest::qWait(1500);
    QVERIFY(!NoticeShown(editor));
    QCOMPARE(recorder->messages.size(), 2);
}

void BesideTheGameTest::noticeGoesWhenTheFileIsBackAsLoaded()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray loaded = ReadAll(path);
    RewriteInPlace(path, GameSaved(loaded));
    QVERIFY(MsUntilNotice(editor) >= 0);
    RewriteInPlace(path, loaded);
    QTRY_VERIFY_WITH_TIMEOUT(!NoticeShown(editor), 2000);

    // Gone altogether: the notice says so, and 再読込 refuses as 読込 would.
    QVERIFY(QFile::remove(path));
    QVERIFY(MsUntilNotice(editor) >= 0);
    QTest::mouseClick(Child<QPushButton>(editor.form(), "ReloadButton"), Qt::LeftButton);
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Error, OpenFailed}}));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
}

void BesideTheGameTest::noticeSitsInTheTabRowAndTakesNoFocus()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    RewriteInPlace(path, GameSaved(ReadAll(path)));
    QVERIFY(MsUntilNotice(editor) >= 0);

    const QWidget *notice = Notice(editor);
    const QTabWidget *pages = editor.pages();
    const QRect tabs = pages->tabBar()->geometry().translated(pages->pos());
    const QRect lastTab = pages->tabBar()->tabRect(2).translated(tabs.topLeft());
    const QRect at = notice->geometry();
    const QRect buttons = Child<QPushButton>(editor.form(), "Button4")->geometry();
    QVERIFY(at.top() > buttons.bottom());
    QVERIFY(at.top() >= pages->y());
    QVERIFY(at.bottom() <= tabs.bottom());
    QVERIFY(at.left() > lastTab.right());
    QVERIFY(at.right() <= pages->geometry().right());
    auto *button = Child<QPushButton>(editor.form(), "ReloadButton");
    QCOMPARE(button->text(), ReloadButton);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->toolTip().contains(QStringLiteral("武将 1 / 資金")));
}

void BesideTheGameTest::reloadAsksOnlyWithUnsavedEdits_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("いいえ keeps the edits") << false;
    QTest::newRow("はい drops them") << true;
}

void BesideTheGameTest::reloadAsksOnlyWithUnsavedEdits()
{
    QFETCH(bool, answer);
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    // Typed, not yet committed: 再読込 takes it as an edit all the same.
    TypeInto(editor.field(2), QStringLiteral("77"));
    recorder->answer = answer;
    QAction *reload = Entry(editor.form(), "ReloadEntry");
    QVERIFY(reload);
    reload->trigger();
    QCOMPARE(recorder->questions, (QStringList{ReloadQuestion}));
    QCOMPARE(editor.field(2)->value(), answer ? 1 : 77);

    // After a reload, or a verified 書込, there is nothing to drop.
    recorder->questions.clear();
    if (!answer)
        editor.Save();
    reload->trigger();
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(editor.field(2)->value(), answer ? 1 : 77);
    QCOMPARE(quint8(ReadAll(path)[FleetAt]), quint8(answer ? 1 : 77));
}

void BesideTheGameTest::overwriteQuestionNamesWhatChanged()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    RewriteInPlace(path, GameSaved(ReadAll(path)));
    editor.Save();
    QCOMPARE(recorder->questions, (QStringList{ChangedSinceLoad}));
    const QString informative = recorder->askedQuestions.first().informative;
    QVERIFY2(informative.contains(QStringLiteral("save.001")) &&
                 informative.contains(QStringLiteral("武将 1 / 資金")),
             qPrintable(informative));
    QVERIFY(NoticeShown(editor));

    // Overwritten: the file holds what the editor wrote, and the notice goes.
    recorder->answer = true;
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{{MessageIcon::Information, Written}}));
    QVERIFY(!NoticeShown(editor));
    QTest::qWait(300);
    QVERIFY(!NoticeShown(editor));
}

// Every kind of step, undone and redone, then 書込: the file holds exactly what is shown, the
// bytes worked out from the format's offsets.
void BesideTheGameTest::undoAndRedoDownToWhatIsWritten()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray original = ReadAll(path);
    QAction *undo = Entry(editor.form(), "UndoEntry");
    QAction *redo = Entry(editor.form(), "RedoEntry");
    QVERIFY(undo);
    QVERIFY(redo);
    QVERIFY(!undo->isEnabled());

    // 1. A dialog's 推奨値 and OK on 髙山一郎 (warlord 0).
    editor.pages()->setCurrentIndex(1);
    NextModal dialog([](QDialog *form) {
        QTest::mouseClick(Child<QPushButton>(form, "Button1"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(form, "Button2"), Qt::LeftButton);
    });
    ClickRow(editor.busyoList(), 0);
    QVERIFY(dialog.ran());
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 髙山一郎\tCtrl+Z"));
    QApplication::setActiveWindow(editor.form()); // the focus moves only in the active window
    // 2. The main page's 推奨値, then 3. the treasury typed and left.
    editor.pages()->setCurrentIndex(0);
    editor.Press("Button1");
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 推奨値（資金/軍船）\tCtrl+Z"));
    TypeInto(editor.field(1), QStringLiteral("777"));
    editor.field(3)->setFocus();
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 資金\tCtrl+Z"));
    // 4. Every stronghold of 織田家 at once.
    editor.pages()->setCurrentIndex(2);
    const QList<QStringList> strongholds = Rows(editor.kyotenList());
    QVERIFY(HouseWidePreset(editor.kyotenList()));
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: 織田家の拠点全員に推奨値\tCtrl+Z"));

    // Back two steps: the strongholds and the treasury show as before them.
    editor.busyoList()->setFocus();
    PressKeys(Qt::CTRL | Qt::Key_Z);
    PressKeys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(Rows(editor.kyotenList()), strongholds);
    QCOMPARE(editor.fieldValues(), (QList<int>{900000, 20, 20, 20, 20, 20, 20}));
    QCOMPARE(redo->text(), QStringLiteral("やり直す: 資金\tCtrl+Shift+Z"));
    // Forward one with Ctrl+Y, back again with the menu, forward with Ctrl+Shift+Z.
    PressKeys(Qt::CTRL | Qt::Key_Y);
    QCOMPARE(editor.field(1)->value(), 777);
    undo->trigger();
    QCOMPARE(editor.field(1)->value(), 900000);
    PressKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(editor.field(1)->value(), 777);
    undo->trigger();

    editor.Save();
    QByteArray expected = original;
    for (const auto &[at, value] :
         {std::pair{15, 10}, std::pair{19, 60}, std::pair{20, 60}, std::pair{21, 60}})
        SetByte(expected, BusyoAt(0) + at, value);
    expected.replace(TreasuryAt, 4, Int32Le(900000));
    for (int ship = 0; ship < 6; ++ship)
        SetByte(expected, FleetAt + ship, 20);
    QCOMPARE(ReadAll(path), expected);

    // Everything undone and written again: the file as it was loaded.
    while (undo->isEnabled())
        undo->trigger();
    editor.Save();
    QCOMPARE(ReadAll(path), original);
}

void BesideTheGameTest::ctrlZUndoesTypingFirstAndArrowStepsMerge()
{
    EditorSession editor;
    const QString path = LoadStandardSave(editor);
    const QByteArray original = ReadAll(path);
    QAction *undo = Entry(editor.form(), "UndoEntry");

    // Three steps of the arrow on one field are one step.
    editor.field(3)->setFocus();
    for (int i = 0; i < 3; ++i)
        PressKeys(QKeyCombination(Qt::Key_Up));
    QCOMPARE(editor.field(3)->value(), 5);
    QCOMPARE(undo->text(), QStringLiteral("元に戻す: コウラギ　鉄船/鉄砲\tCtrl+Z"));

    // Typing in another field: the first Ctrl+Z takes back the typing, the second the steps.
    TypeInto(editor.field(5), QStringLiteral("123"));
    PressKeys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(editor.field(5)->text(), QStringLiteral("4"));
    QCOMPARE(editor.field(3)->value(), 5);
    PressKeys(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(editor.field(3)->value(), 2);
    QVERIFY(!undo->isEnabled());
    editor.Save();
    QCOMPARE(ReadAll(path), original);
}

void BesideTheGameTest::housePresetIsOneStepAndNeedsRows()
{
    EditorSession editor;
    QVERIFY(!HouseWidePreset(editor.busyoList())); // nothing loaded
    TestSave save = EveryHouseSave();
    save.Treasury(5000); // a negative one would be written as 0
    const QString path = Write("save.001", save);
    editor.Load(path);
    editor.houses()->setCurrentIndex(7); // 武田家
    editor.pages()->setCurrentIndex(1);
    QVERIFY(HouseWidePreset(editor.busyoList()));
    for (const QStringList &row : Rows(editor.busyoList()))
        QCOMPARE(row.mid(2), (QStringList{"10", "6000", "6000", "600"}));
    QCOMPARE(Entry(editor.form(), "UndoEntry")->text(),
             QStringLiteral("元に戻す: 武田家の武将全員に推奨値\tCtrl+Z"));
    editor.Save();
    QByteArray expected = save.bytes();
    for (int index : {18, 58}) // 武田家's two warlords
        for (const auto &[at, value] :
             {std::pair{15, 10}, std::pair{19, 60}, std::pair{20, 60}, std::pair{21, 60}})
            SetByte(expected, BusyoAt(index) + at, value);
    QCOMPARE(ReadAll(path), expected);

    // A house with no records: nothing to give.
    editor.houses()->setEditText(QStringLiteral("どこでもない"));
    QVERIFY(!HouseWidePreset(editor.kyotenList()));
}

void BesideTheGameTest::fileThatIsNoSaveAsksFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("atStart");
    QByteArray text;
    while (text.size() < 20 * 1024)
        text +=
            "# A README\n\nThe player loads one save file and picks a house. 勢力を選びます。\n";
    std::mt19937 random(23);
    QByteArray noise(25 * 1024, 0);
    for (char &byte : noise)
        byte = char(random() & 0xFF);
    QTest::newRow("text by 読込") << text << false;
    QTest::newRow("random bytes by 読込") << noise << false;
    QTest::newRow("text on the command line") << text << true;
}

void BesideTheGameTest::fileThatIsNoSaveAsksFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, atStart);
    EditorSession editor;
    LoadStandardSave(editor);
    const QList<QStringList> rows = Rows(editor.busyoList());
    const QString other = dir->filePath(QStringLiteral("save.002"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const auto load = [&] { atStart ? editor.form()->LoadAtStart(other) : editor.Load(other); };
    recorder->answer = false;
    load();
    QCOMPARE(recorder->questions, (QStringList{NotASaveQuestion}));
    QVERIFY(recorder->askedQuestions.first().informative.contains(QStringLiteral("save.002")));
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.001");
    QCOMPARE(Rows(editor.busyoList()), rows);

    recorder->answer = true;
    load();
    QCOMPARE(editor.form()->windowTitle(), Caption + " - save.002");
    QVERIFY(recorder->messages.isEmpty());
}

void BesideTheGameTest::generatedSavesLoadWithoutAsking()
{
    QList<QByteArray> saves = {StandardSave().bytes(), EveryHouseSave().bytes(),
                               TestSave(99).bytes()};
    for (std::size_t s = 1; s <= 3; ++s) {
        const auto demo = testing_support::DemoSave(s);
        saves << QByteArray(reinterpret_cast<const char *>(demo.data()), qsizetype(demo.size()));
    }
    const auto realistic = testing_support::RealisticSave();
    saves << QByteArray(reinterpret_cast<const char *>(realistic.data()),
                        qsizetype(realistic.size()));
    EditorSession editor;
    for (int i = 0; i < saves.size(); ++i) {
        const QString path = dir->filePath(QStringLiteral("save.00%1").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saves[i]);
        file.close();
        editor.Load(path);
        QCOMPARE(editor.form()->windowTitle(), Caption + " - save.00" + QString::number(i));
    }
    QVERIFY(recorder->questions.isEmpty());
    QVERIFY(recorder->messages.isEmpty());
}

QTEST_MAIN(BesideTheGameTest)
#include "BesideTheGameTest.moc"
