// Bad inputs through the real windows: each case ends in the program's own message box (or,
// for a registry file, in a file dialog that simply has no start folder), never in a hang,
// and no byte of any file changes unless the player saved it.

#include "tests/badinput/Hazards.h"

#include "savedata/Journal.h"
#include "savedata/RecordEdit.h"
#include "savedata/SaveCommand.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/GamePrefix.h"
#include "tests/support/RegistryText.h"
#include "tests/support/Unprivileged.h"
#include "ui/UnfinishedSaves.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/ui/MainWindowCase.h"

#include "ui/FileDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <random>

namespace {

using namespace testing_support::qtexts;

// A load or a refusal of one must come back at once; a FIFO read would never come back.
constexpr qint64 PromptMs = 5000;

ShownMessage Error(const QString &text)
{
    return {MessageIcon::Error, text};
}

ShownMessage Information(const QString &text)
{
    return {MessageIcon::Information, text};
}

// StandardSave after "推奨値" on the first page and "書込": treasury 900000, every ship 20.
QByteArray WithTreasuryPreset(QByteArray bytes)
{
    bytes.replace(TreasuryAt, 4, Int32Le(900000));
    for (int i = 0; i < 6; ++i)
        bytes[FleetAt + i] = char(20);
    return bytes;
}

QByteArray RegistryHeader()
{
    return QByteArray::fromStdString(testing_support::reg::FileHeader(testing_support::reg::Win32));
}

QByteArray GameKey(const QByteArray &pathValue)
{
    return "\n[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE] "
           "1797731820\n#time=1dd902566cc7ac2\n\"Path\"=" +
           pathValue + "\n";
}

QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char &b : bytes)
        b = char(random() & 0xFF);
    return bytes;
}

// Other programs' keys ahead of the game's, to some 50 MB.
QByteArray FiftyMegabyteRegistry()
{
    QByteArray text = RegistryHeader();
    text.reserve(51 << 20);
    for (int key = 0; text.size() < (50 << 20); ++key)
        text += "\n[Software\\\\Filler\\\\Vendor" + QByteArray::number(key % 97) + "\\\\Product" +
                QByteArray::number(key) +
                "] 1797731820\n#time=1dd902566cc7ac2\n\"Path\"=\"C:\\\\Program Files\\\\"
                "Filler\\\\x\"\n\"Version\"=dword:0000012c\n";
    return text + GameKey("\"C:\\\\Game\"");
}

} // namespace

class BadInputTest : public MainWindowCase
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedLoadKeepsTheLoadedFile_data();
    void refusedLoadKeepsTheLoadedFile();
    void awkwardPathLoadsAndWritesThrough_data();
    void awkwardPathLoadsAndWritesThrough();
    void sparseFileOfFourGiBLoadsQuickly();
    void fileChangedBetweenLoadAndSave_data();
    void fileChangedBetweenLoadAndSave();
    void diskRefusingTheWriteChangesNothing();
    void unfinishedSaveIsOfferedBack_data();
    void unfinishedSaveIsOfferedBack();
    void untrustedRecordIsNamedAtTheStart();
    void registryGivesTheStartFolderOrNone_data();
    void registryGivesTheStartFolderOrNone();

private:
    QString Path(const QString &name) const { return dir->filePath(name); }
    QString MakeBadInput(const QString &kind) const;
};

void BadInputTest::init()
{
    MainWindowCase::init();
    // Lets an unprivileged user reach the files (the read-only case drops to one).
    QFile::setPermissions(dir->path(),
                          QFile::permissions(dir->path()) | QFile::ExeOther | QFile::ReadOther);
}

void BadInputTest::cleanup()
{
    MainWindowCase::cleanup();
    IsolateFromTheMachine(); // a registry case may have pointed WINEPREFIX elsewhere
}

QString BadInputTest::MakeBadInput(const QString &kind) const
{
    if (kind == "missing")
        return Path("save.009");
    if (kind == "read-only") {
        QString path = StandardSave().WriteTo(Path("save.002"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return path;
    }
    if (kind == "directory") {
        QDir(dir->path()).mkdir("save.003");
        return Path("save.003");
    }
    if (kind == "fifo")
        return MakeFifo(Path("save.004"));
    if (kind == "device")
        return QStringLiteral("/dev/null");
    if (kind == "empty")
        return TestSave(5, 0).WriteTo(Path("save.005"));
    if (kind == "short")
        return TestSave(6, 19367).WriteTo(Path("save.006"));
    if (kind == "loop") {
        MakeSymlink(Path("save.00b"), Path("save.00a"));
        return MakeSymlink(Path("save.00a"), Path("save.00b"));
    }
    qFatal("no such bad input");
}

void BadInputTest::refusedLoadKeepsTheLoadedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << "missing" << OpenFailed;
    QTest::newRow("read-only file") << "read-only" << OpenFailed;
    QTest::newRow("directory") << "directory" << OpenFailed;
    QTest::newRow("FIFO") << "fifo" << ReadFailed;
    QTest::newRow("character device") << "device" << ReadFailed;
    QTest::newRow("empty file") << "empty" << ReadFailed;
    QTest::newRow("19367 bytes, one short of the treasury") << "short" << ReadFailed;
    QTest::newRow("symbolic-link loop") << "loop" << OpenFailed;
}

void BadInputTest::refusedLoadKeepsTheLoadedFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    const QString good = StandardSave().WriteTo(Path("save.001"));
    EditorSession editor;
    editor.Load(good);
    const QString title = editor.form()->windowTitle();
    const auto busyoList = Rows(editor.busyoList());
    const auto kyotenList = Rows(editor.kyotenList());
    const QList<int> fields = editor.fieldValues();
    const QString bad = MakeBadInput(kind);
    const FolderState before = StateOf(dir->path());
    recorder->messages.clear();

    QElapsedTimer clock;
    clock.start();
    if (kind == "read-only") {
        // As root a mode bit does not stop a write: the load runs as an unprivileged user.
        if (!test_support::AsUnprivilegedUser([&] { editor.Load(bad); }))
            QSKIP("cannot run as an unprivileged user here");
    } else {
        editor.Load(bad);
    }
    QVERIFY2(clock.elapsed() < PromptMs, "the load did not come back promptly");

    QCOMPARE(recorder->messages, QList<ShownMessage>{Error(message)});
    // The editor still names, shows and holds the file it loaded before.
    QCOMPARE(editor.form()->windowTitle(), title);
    QCOMPARE(Rows(editor.busyoList()), busyoList);
    QCOMPARE(Rows(editor.kyotenList()), kyotenList);
    QCOMPARE(editor.fieldValues(), fields);
    QCOMPARE(StateOf(dir->path()), before);

    // So "書込" writes that file, with the bytes it had, and nothing else.
    editor.Save();
    QCOMPARE(recorder->messages, (QList<ShownMessage>{Error(message), Information(Written)}));
    QCOMPARE(StateOf(dir->path()), before);
}

void BadInputTest::awkwardPathLoadsAndWritesThrough_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("viaLink");

    QTest::newRow("symbolic link to a save") << "save.001" << true;
    QTest::newRow("spaces, Japanese and a newline in the name") << OddName() << false;
}

void BadInputTest::awkwardPathLoadsAndWritesThrough()
{
    QFETCH(QString, name);
    QFETCH(bool, viaLink);

    const QByteArray original = StandardSave().bytes();
    const QString target = StandardSave().WriteTo(Path(viaLink ? "real-save" : name));
    const QString path = viaLink ? MakeSymlink(target, Path(name)) : target;

    EditorSession editor;
    editor.Load(path);
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(editor.form()->windowTitle(), Caption + " - " + QFileInfo(path).fileName());
    QCOMPARE(RecordIndexes(editor.busyoList()), (QList<int>{0, 3, 5, 101}));

    editor.Press("Button1");
    editor.Save();
    QCOMPARE(recorder->messages, QList<ShownMessage>{Information(Written)});
    QCOMPARE(Differences(original, ReadAll(target)).size(), 9); // treasury bytes 0..2, 6 ships
    QCOMPARE(ReadAll(target), WithTreasuryPreset(original));
    if (viaLink) {
        // Written through the link: it is still a link to the same file.
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    }
}

void BadInputTest::sparseFileOfFourGiBLoadsQuickly()
{
    const QString path = MakeSparse(Path("save.001"), StandardSave().bytes(), 4ll << 30);
    const FolderState before = StateOf(dir->path());
    EditorSession editor;

    QElapsedTimer clock;
    clock.start();
    editor.Load(path);
    QVERIFY2(clock.elapsed() < PromptMs, "only the regions are read, so the load is quick");

    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(RecordIndexes(editor.busyoList()), (QList<int>{0, 3, 5, 101}));
    QCOMPARE(editor.field(1)->value(), 123456);
    QCOMPARE(QFileInfo(path).size(), 4ll << 30);
    QCOMPARE(StateOf(dir->path()), before);
}

void BadInputTest::fileChangedBetweenLoadAndSave_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<bool>("asked");

    QTest::newRow("deleted") << "delete" << OpenFailed << false;
    QTest::newRow("truncated to 100 bytes") << "truncate" << WriteFailed << false;
    QTest::newRow("cut to 19368 bytes") << "cut" << QString() << true;
    QTest::newRow("rewritten by the game") << "rewrite" << QString() << true;
}

void BadInputTest::fileChangedBetweenLoadAndSave()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(bool, asked);

    const QString path = StandardSave().WriteTo(Path("save.001"));
    EditorSession editor;
    editor.Load(path);
    editor.Press("Button1"); // something to write

    if (change == "delete")
        QVERIFY(QFile::remove(path));
    else if (change == "truncate")
        QVERIFY(QFile::resize(path, 100));
    else if (change == "cut")
        QVERIFY(QFile::resize(path, qint64(testing_support::SmallestSave)));
    else
        TestSave(99).WriteTo(path);
    const FolderState before = StateOf(dir->path());

    recorder->answer = false; // "No": leave the file as the game wrote it
    editor.Save();
    QCOMPARE(recorder->questions.size(), asked ? 1 : 0);
    QCOMPARE(recorder->messages,
             message.isEmpty() ? QList<ShownMessage>{} : QList<ShownMessage>{Error(message)});
    // Never created again, extended, filled or overwritten.
    QCOMPARE(StateOf(dir->path()), before);
}

void BadInputTest::diskRefusingTheWriteChangesNothing()
{
    const QString path = StandardSave().WriteTo(Path("save.001"));
    EditorSession editor;
    editor.Load(path);
    editor.Press("Button1");
    const FolderState before = StateOf(dir->path());
    const QString backups = StateFolder() + "/zomar-editor/backups";
    const FolderState backupsBefore = StateOf(backups);

    // The kernel refuses every write past 4 KiB: the backup cannot be completed, so the save
    // is not even started.
    WithFileSizeLimit(4096, [&] { editor.Save(); });

    QCOMPARE(recorder->messages, QList<ShownMessage>{Error(BackupFailed)});
    QCOMPARE(StateOf(dir->path()), before);
    QCOMPARE(StateOf(backups), backupsBefore); // no partial copy left behind
}

namespace {

int TreasuryIn(const QByteArray &file)
{
    std::int32_t value = 0;
    std::memcpy(&value, file.constData() + 19364, sizeof value);
    return std::max(value, 0);
}

} // namespace

void BadInputTest::unfinishedSaveIsOfferedBack_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("answer");
    QTest::newRow("at the load, はい") << false << true;
    QTest::newRow("at the load, いいえ") << false << false;
    QTest::newRow("at the start, はい") << true << true;
}

void BadInputTest::unfinishedSaveIsOfferedBack()
{
    QFETCH(bool, atStart);
    QFETCH(bool, answer);
    const QString path = StandardSave().WriteTo(Path("save.001"));
    const QByteArray before = ReadAll(path);
    LeaveAnUnfinishedSave(path);
    const QByteArray left = ReadAll(path);
    QVERIFY(left != before);

    recorder->answer = answer;
    EditorSession editor;
    if (atStart)
        OfferPutBackAtStart(); // as the start does once the window shows
    else
        editor.Load(path);
    QCOMPARE(recorder->questions, QStringList{UnfinishedQuestion});
    // Which file by its whole path, and when its backup was made.
    const QStringList lines = recorder->askedQuestions.first().informative.split(u'\n');
    QCOMPARE(lines.value(0), FileLabel + QFileInfo(path).canonicalFilePath());
    // The backup under its label, by its local time and folder, then its name.
    QCOMPARE(lines.value(1), BackupLabel);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d　"))
                 .match(lines.value(2))
                 .hasMatch(),
             qPrintable(lines.value(2)));
    QCOMPARE(ReadAll(path), answer ? before : left);
    const QList<ShownMessage> putBack{Information(PutBackDone)};
    QCOMPARE(recorder->messages, answer ? putBack : QList<ShownMessage>{});
    // Answered once: the next load asks nothing and takes the file as it now is.
    recorder->questions.clear();
    editor.Load(path);
    QVERIFY(recorder->questions.isEmpty());
    QCOMPARE(editor.fieldValues().first(), TreasuryIn(answer ? before : left));
}

// A record naming another file than the one it is filed for: dropped at the start, named,
// and that file is never written.
void BadInputTest::untrustedRecordIsNamedAtTheStart()
{
    const QString path = StandardSave().WriteTo(Path("save.001"));
    LeaveAnUnfinishedSave(path);
    const QString victim = StandardSave().WriteTo(Path("victim.001"));
    const QByteArray victimBefore = ReadAll(victim);
    const savedata::BackupPolicy policy = PlayerBackups();
    const std::filesystem::path journal = savedata::JournalFolder(policy);
    const std::string real = savedata::RealSavePath(QFile::encodeName(path).toStdString());
    const std::string victimReal = savedata::RealSavePath(QFile::encodeName(victim).toStdString());
    const auto recordFile = journal / (savedata::JournalKey(real) + ".record");
    auto record = savedata::DecodeRecord(testing_support::ReadFile(recordFile));
    QVERIFY(record);
    record->savePath = victimReal;
    std::filesystem::remove(recordFile);
    const auto forged = savedata::EncodeRecord(*record);
    QFile out(
        QFile::decodeName((journal / (savedata::JournalKey(victimReal) + ".record")).c_str()));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char *>(forged.data()), qint64(forged.size()));
    out.close();

    recorder->answer = true;
    EditorSession editor;
    OfferPutBackAtStart();
    QVERIFY(recorder->questions.isEmpty());
    const QList<ShownMessage> dropped{{MessageIcon::Warning, RecordsDropped}};
    QCOMPARE(recorder->messages, dropped);
    QCOMPARE(recorder->messages.first().informative,
             FileLabel + QFile::decodeName(victimReal.c_str()));
    QCOMPARE(ReadAll(victim), victimBefore);
}

void BadInputTest::registryGivesTheStartFolderOrNone_data()
{
    QTest::addColumn<QByteArray>("registry");
    QTest::addColumn<bool>("found");

    QTest::newRow("binary junk") << RandomBytes(64 * 1024, 1) << false;
    QTest::newRow("junk after the header") << RegistryHeader() + RandomBytes(64 * 1024, 2) << false;
    QTest::newRow("cut in the middle of a string")
        << RegistryHeader() + GameKey("\"C:\\\\Ga").chopped(1) << false;
    QTest::newRow("50 MB long") << FiftyMegabyteRegistry() << true;
}

void BadInputTest::registryGivesTheStartFolderOrNone()
{
    QFETCH(QByteArray, registry);
    QFETCH(bool, found);

    // A prefix whose drive C: holds Game\Data_S, so that only the registry decides.
    const QString prefix = Path("prefix");
    const QString saves = QtPath(testing_support::MakeGamePrefix(
        FsPath(prefix), "Game", {registry.constData(), std::size_t(registry.size())}));
    qputenv("WINEPREFIX", QFile::encodeName(prefix));
    const FolderState before = StateOf(dir->path());

    QElapsedTimer clock;
    clock.start();
    EditorSession editor;
    QVERIFY(editor.form());
    const qint64 startMs = clock.elapsed();
    editor.Load(QString()); // open the dialog, then cancel it

    const QString expected = found ? saves : QString();
    // 読込 waits for the lookup a while only: a loaded machine or a sanitizer build may read
    // the 50 MB registry for longer, and then the first dialog opens where Qt starts it and a
    // later one in the save folder.
    const QString first = LastStartFolder();
    QVERIFY2(first == expected || (found && first.isEmpty()), qPrintable(first));
    const auto reopened = [&editor] {
        editor.Load(QString());
        return LastStartFolder();
    };
    QTRY_COMPARE_WITH_TIMEOUT(reopened(), expected, 60000);
    QVERIFY(recorder->messages.isEmpty());
    QCOMPARE(StateOf(dir->path()), before);
    qInfo("start-up with this registry: %lld ms", startMs);
}

QTEST_MAIN(BadInputTest)
#include "BadInputTest.moc"
