// A save's history: which backups belong to it, how each differs from the file now, and
// putting one back.

#include "savedata/History.h"
#include "savedata/Backup.h"
#include "savedata/HistoryDiff.h"
#include "savedata/Messages.h"
#include "savedata/Restore.h"
#include "savedata/SaveFile.h"
#include "savedata/UnfinishedSave.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <optional>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

// 2026-12-20 04:15:00.123456 UTC, and later moments.
system_clock::time_point Moment(int secondsLater = 0, int microsLater = 0)
{
    // from_time_t carries whole seconds, so the fraction is added apart. Moment(0) is the stamp
    // 20261220T041500.123456Z that the listing tests spell out in file names, and Moment(60, 5) is
    // 04:16:00.123461.
    return system_clock::from_time_t(1797740100) + std::chrono::microseconds(123456) +
           std::chrono::seconds(secondsLater) + std::chrono::microseconds(microsLater);
}

// A backup of the file as it is now, made as a save makes it.
fs::path BackUp(const fs::path &save, const fs::path &folder, system_clock::time_point at)
{
    SaveFile file(PosixFiles(), save.string(), SaveFile::Access::ReadOnly);
    file.LooksLikeSave();
    const auto made = MakeBackup(file, save.string(), {folder, 20}, at);
    // EXPECT and not ASSERT, because an ASSERT can't leave a function that returns a value. After
    // a failure the caller gets an empty path, which then fails its own comparison as well.
    EXPECT_TRUE(made) << save;
    return made.value_or(fs::path());
}

// Drops times and sizes but keeps the order, so comparing the result with a list of paths also
// checks newest first.
std::vector<fs::path> Paths(const std::vector<BackupVersion> &versions)
{
    std::vector<fs::path> paths;
    for (const BackupVersion &version : versions)
        paths.push_back(version.path);
    return paths;
}

// Gives each test a folder of its own. The member backups must stay below dir, since members are
// initialised in the order they are declared and its path is built from dir. The folder is only
// named here; the first BackUp comes before anything else is put in it.
class HistoryListing : public ::testing::Test
{
protected:
    // With the default seed and size two saves have the same content, so a test that needs to tell
    // them apart by size has to pass one.
    fs::path Save(const std::string &folder, const std::string &name, std::size_t size = 20000,
                  std::uint32_t seed = 1)
    {
        fs::create_directories(dir.path() / folder);
        return dir.Write(folder + "/" + name, SaveBuilder(seed, size).bytes());
    }

    TempFolder dir;
    fs::path backups = dir.path() / "backups";
};

TEST_F(HistoryListing, SameNameInTwoFoldersKeepsTwoHistoriesNewestFirst)
{
    const fs::path a = Save("a", "save.001", 20000);
    const fs::path b = Save("b", "save.001", 20100);
    const fs::path a1 = BackUp(a, backups, Moment(0));
    const fs::path b1 = BackUp(b, backups, Moment(1));
    // Growing the file to 20050 bytes makes the later copies of it recognisable by size: 20000 is
    // the first, 20050 the two after it.
    fs::resize_file(a, 20050);
    const fs::path a2 = BackUp(a, backups, Moment(60, 5));
    // Within the same microsecond the counter keeps the order.
    const fs::path a3 = BackUp(a, backups, Moment(60, 5));

    const std::vector<BackupVersion> history = ListBackups(backups, a.string());
    // The history is indexed below, so a list of another length has to stop the test here.
    ASSERT_EQ(Paths(history), (std::vector{a3, a2, a1}));
    // The time comes back to the microsecond, not cut to the second.
    EXPECT_EQ(history[1].made, Moment(60, 5));
    EXPECT_EQ(history[2].made, Moment(0));
    EXPECT_EQ(history[0].size, 20050u);
    EXPECT_EQ(history[2].size, 20000u);
    EXPECT_EQ(Paths(ListBackups(backups, b.string())), (std::vector{b1}));
    // The same file named another way, or reached through a link, is the same save.
    EXPECT_EQ(ListBackups(backups, (dir.path() / "b" / ".." / "a" / "save.001").string()).size(),
              3u);
    // The link has another name and lies in another folder, so the history is found only if the
    // link is followed to its target before the name is looked up.
    fs::create_symlink(a, dir.path() / "link.001");
    EXPECT_EQ(Paths(ListBackups(backups, (dir.path() / "link.001").string())),
              (std::vector{a3, a2, a1}));
}

TEST_F(HistoryListing, OddCharactersInNamesFindTheirOwnCopiesOnly)
{
    // Names that are prefixes of one another, dots, spaces, kana, quotes, and a save named
    // like a backup, all in one folder.
    const std::vector<std::string> names = {
        "save",
        "save.001",
        "save.0011",
        "セーブ 1.001",
        "a b\t'c\"",
        "-x.bak",
        "save.001.1a2b3c4d.20261220T041500.123456Z.00.bak",
    };
    std::vector<fs::path> made;
    // These saves share seed and size and so have the same bytes; the path alone tells their
    // copies apart. Each is dated one second after the one before.
    for (std::size_t i = 0; i < names.size(); ++i)
        made.push_back(BackUp(Save("odd", names[i]), backups, Moment(int(i))));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The whole list is compared, so a lookup by bare prefix fails: "save" would also bring in
        // the copies of "save.001" and "save.0011".
        EXPECT_EQ(Paths(ListBackups(backups, (dir.path() / "odd" / names[i]).string())),
                  (std::vector{made[i]}));
    }
}

TEST_F(HistoryListing, FilesTheEditorDidNotMakeAreLeftOut)
{
    const fs::path save = Save("a", "save.001");
    const fs::path real = BackUp(save, backups, Moment(0));
    const std::string name = real.filename().string();
    // The tail "20261220T041500.123456Z.00.bak" is 30 characters long: 23 for the stamp with its
    // Z, 3 for the counter with its dot, 4 for ".bak". What remains is the part that ties a copy
    // to its save, so the names built from it differ from a real backup's in the tail alone.
    const std::string prefix = name.substr(0, name.size() - 30); // up to the time stamp
    // A FIFO under a backup's name: listing it must not open it.
    const std::vector<std::string> foreign = {
        name + ".tmp",
        prefix + "20261220T041500.123456Z.00.bak~",
        prefix + "20261220T041500.123456Z.0.bak",
        prefix + "2026122XT041500.123456Z.00.bak",
        prefix + "notes.txt",
        "save.001.bak",
        "README",
    };
    // These are plain files, so it is the name that has to rule them out.
    for (const std::string &other : foreign)
        dir.Write("backups/" + other, {1, 2, 3});
    // From here on the names are well formed and the kind of file is wrong: a folder, a link to a
    // real backup, a FIFO. Their dates are later than the real copy's, so one let through would
    // stand first in the list.
    fs::create_directory(backups / (prefix + "20261221T000000.000000Z.00.bak"));
    fs::create_symlink(real, backups / (prefix + "20261222T000000.000000Z.00.bak"));
    ASSERT_EQ(::mkfifo((backups / (prefix + "20261223T000000.000000Z.00.bak")).c_str(), 0600), 0);

    EXPECT_EQ(Paths(ListBackups(backups, save.string())), (std::vector{real}));
    // A backup folder that does not exist gives an empty history, as for a save that was never
    // backed up.
    EXPECT_TRUE(ListBackups(dir.path() / "missing", save.string()).empty());
}

TEST(HistoryRead, ReadsShortFilesWholeAndNoFifo)
{
    TempFolder dir;
    const fs::path shortFile = dir.Write("short", {1, 2, 3});
    const fs::path fifo = dir.path() / "fifo";
    // Nothing ever writes to this FIFO. A plain blocking open for reading would wait for a writer
    // and hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    const auto read = ReadVersion(shortFile.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, (Bytes{1, 2, 3}));
    // Whole is a statement about the read, not the content: three bytes are far too few for a
    // save, yet all of them were read.
    EXPECT_TRUE(read->Whole());
    EXPECT_FALSE(ReadVersion(fifo.string()));
    EXPECT_FALSE(ReadVersion((dir.path() / "missing").string()));
}

// The save the difference tests start from: named records, so that lines carry names.
constexpr std::size_t Sakai = BusyoAt(3), Nameless = BusyoAt(5);
// These are file offsets of whole records. Adding an offset inside the record gives the byte to
// change, as in Azuchi + 167 for 石高.
constexpr std::size_t Azuchi = KyotenAt(2), NamelessCastle = KyotenAt(4);
const Bytes SakaiName = {0x8D, 0xE2, 0x88, 0xE4, 0x8A, 0xA8, 0x89, 0xF0, 0x97, 0x52}; // 坂井勘解由
const Bytes AzuchiName = {0x88, 0xC0, 0x93, 0x79, 0x8F, 0xE9};                        // 安土城

// Records 3 and 2 have names and records 5 and 4 have a name that starts with a zero byte, so
// their lines fall back to the number, as in "武将 5". All four belong to house 7, shown as 織田家. Two
// calls with one size give equal bytes, so a difference in a test comes from what the test
// changed.
Bytes BaseSave(std::size_t size = 20000)
{
    SaveBuilder save(7, size);
    save.Busyo(3, 7, Cp932("坂井勘解由")).Busyo(5, 7, {0x00});
    save.Kyoten(2, 7, Cp932("安土城")).Kyoten(4, 7, {0x00});
    return save.bytes();
}

// Gives each file's real length as its size, meaning that nothing was left unread. The test of a
// huge file calls CompareVersions itself to claim more bytes than it passes.
VersionDifference Compare(const Bytes &version, const Bytes &now)
{
    return CompareVersions(version, version.size(), now, now.size());
}

// One row changes one byte. The offset counts from the start of the file, and an empty list of
// lines says that the byte is only counted as an other byte.
struct ByteChange
{
    const char *what;
    std::size_t offset;
    std::uint8_t before, after;
    std::vector<std::string> lines; // the field lines; none for other bytes
    const char *summary;
};

class HistoryDifference : public ::testing::TestWithParam<ByteChange>
{};

TEST_P(HistoryDifference, OneByteChangedIsNamedInTheDialogsWords)
{
    const ByteChange &change = GetParam();
    Bytes version = BaseSave(), now = BaseSave();
    // The byte is set on both sides, so the expected values hold whatever the builder put there.
    version[change.offset] = change.before;
    now[change.offset] = change.after;

    const VersionDifference difference = Compare(version, now);
    EXPECT_EQ(difference.fields, change.lines);
    // The changed byte shows up either as a field line or in the count, not in both and not in
    // neither.
    EXPECT_EQ(difference.otherBytes, change.lines.empty() ? 1u : 0u);
    EXPECT_EQ(SummaryLine(difference), change.summary);
}

// House numbers without a name are shown as they are: 0 and 23 stay numbers while 7, 8 and 22
// become names. The last rows mark the edges: offset 167 is 石高 in stronghold 2 but a mere other
// byte in slot 62, and SmallestSave is the first byte behind the treasury.
INSTANTIATE_TEST_SUITE_P(
    EachField, HistoryDifference,
    ::testing::Values(
        ByteChange{"busyo house", Sakai + 14, 7, 8, {"坂井勘解由　勢力 織田家 → 武田家"}, "武将 1"},
        ByteChange{"house out of range", Sakai + 14, 0, 23, {"坂井勘解由　勢力 0 → 23"}, "武将 1"},
        ByteChange{"combat", Sakai + 15, 9, 10, {"坂井勘解由　戦闘能力 9 → 10"}, "武将 1"},
        ByteChange{"troops", Sakai + 19, 235, 255, {"坂井勘解由　兵数 235 → 255"}, "武将 1"},
        ByteChange{"guns", Sakai + 20, 0, 60, {"坂井勘解由　鉄砲数 0 → 60"}, "武将 1"},
        ByteChange{"cannons", Sakai + 21, 60, 1, {"坂井勘解由　大筒数 60 → 1"}, "武将 1"},
        ByteChange{"nameless busyo", Nameless + 19, 1, 2, {"武将 5　兵数 1 → 2"}, "武将 1"},
        ByteChange{"kyoten house", Azuchi + 161, 7, 22, {"安土城　勢力 織田家 → 島津家"}, "拠点 1"},
        ByteChange{"strength copy", Azuchi + 170, 1, 2, {"安土城　城強度 1 → 2"}, "拠点 1"},
        ByteChange{"garrison copy", Azuchi + 171, 3, 4, {"安土城　城守兵数 3 → 4"}, "拠点 1"},
        ByteChange{"kyoten guns", Azuchi + 165, 5, 6, {"安土城　鉄砲数 5 → 6"}, "拠点 1"},
        ByteChange{"food copy", Azuchi + 172, 7, 8, {"安土城　兵糧 7 → 8"}, "拠点 1"},
        ByteChange{"koku", Azuchi + 167, 9, 80, {"安土城　石高 9 → 80"}, "拠点 1"},
        ByteChange{"income", Azuchi + 168, 255, 13, {"安土城　年収 255 → 13"}, "拠点 1"},
        ByteChange{"population", Azuchi + 169, 0, 80, {"安土城　人口 0 → 80"}, "拠点 1"},
        ByteChange{"nameless kyoten", NamelessCastle + 167, 1, 2, {"拠点 4　石高 1 → 2"}, "拠点 1"},
        ByteChange{"fleet 0", FleetAt, 2, 20, {"コウラギ　木船/鉄砲 2 → 20"}, "軍船"},
        ByteChange{"fleet 1", FleetAt + 1, 2, 20, {"コウラギ　鉄船/鉄砲 2 → 20"}, "軍船"},
        ByteChange{"fleet 2", FleetAt + 2, 2, 20, {"コウラギ　鉄船/大筒 2 → 20"}, "軍船"},
        ByteChange{"fleet 3", FleetAt + 3, 2, 20, {"ヒヅメロ　木船/鉄砲 2 → 20"}, "軍船"},
        ByteChange{"fleet 4", FleetAt + 4, 2, 20, {"ヒヅメロ　鉄船/鉄砲 2 → 20"}, "軍船"},
        ByteChange{"fleet 5", FleetAt + 5, 2, 20, {"ヒヅメロ　鉄船/大筒 2 → 20"}, "軍船"},
        // The game's other copy of a field is that field too.
        ByteChange{"strength first copy", Azuchi + 163, 1, 2, {"安土城　城強度 1 → 2"}, "拠点 1"},
        ByteChange{"garrison first copy", Azuchi + 164, 1, 2, {"安土城　城守兵数 1 → 2"}, "拠点 1"},
        ByteChange{"food first copy", Azuchi + 166, 1, 2, {"安土城　兵糧 1 → 2"}, "拠点 1"},
        // Bytes the dialogs do not show: counted, never listed.
        ByteChange{"busyo name", Sakai, 0x8D, 0x41, {}, "その他 1 バイト"},
        ByteChange{"busyo unknown", Sakai + 17, 1, 2, {}, "その他 1 バイト"},
        ByteChange{"kyoten unknown", Azuchi + 100, 1, 2, {}, "その他 1 バイト"},
        ByteChange{"slot 62", KyotenAt(62) + 167, 1, 2, {}, "その他 1 バイト"},
        ByteChange{"behind block B", KyotenBase + BlockBLength, 1, 2, {}, "その他 1 バイト"},
        ByteChange{"behind treasury", SmallestSave, 1, 2, {}, "その他 1 バイト"}),
    [](const auto &param) {
        // A test name may hold letters, digits and underscores but no spaces, so "busyo house"
        // becomes busyo_house. The texts must stay distinct after this, since names within a suite
        // may not repeat.
        std::string name = param.param.what;
        for (char &c : name)
            c = (c == ' ') ? '_' : c;
        return name;
    });

TEST(HistoryDifferences, TreasuryIsOneSignedNumber)
{
    Bytes version = BaseSave(), now = BaseSave();
    const auto put = [](Bytes &file, std::int32_t value) {
        const Bytes treasury = TreasuryBytes(value);
        std::copy(treasury.begin(), treasury.end(), file.begin() + TreasuryAt);
    };
    // 900000 is 0x000DBBA0 and -5 is 0xFFFFFFFB, so all four bytes differ. They must still give
    // one line, with none of them left over for the count, and the second value must not appear as
    // 4294967291.
    put(version, 900000);
    put(now, -5);
    const VersionDifference difference = Compare(version, now);
    EXPECT_EQ(difference.fields, (std::vector<std::string>{"資金 900000 → -5"}));
    EXPECT_EQ(difference.otherBytes, 0u);
    EXPECT_EQ(SummaryLine(difference), "資金");
}

TEST(HistoryDifferences, SeveralChangesInFileOrderWithTheirSummary)
{
    Bytes version = BaseSave(), now = BaseSave();
    // Flipping a bit changes the byte whatever it was. The values themselves come from the
    // builder, which is why the lines below are checked up to the label and no further.
    now[Sakai + 15] ^= 1;    // 坂井勘解由 戦闘能力
    now[Sakai + 21] ^= 1;    // and 大筒数: still one busyo
    now[Nameless + 20] ^= 1; // busyo 5
    now[Azuchi + 170] ^= 1;
    now[Azuchi + 163] ^= 1; // its first copy: the same field
    now[FleetAt + 5] ^= 1;
    now[TreasuryAt + 3] ^= 1;
    now[19999] ^= 1;
    now[500] ^= 1;

    const VersionDifference difference = Compare(version, now);
    // The summary counts records and not fields: three changed warlord fields lie in two records,
    // hence 武将 2. Both changed stronghold bytes are copies of one field in one record.
    EXPECT_EQ(SummaryLine(difference), "武将 2 / 拠点 1 / 資金 / 軍船 / その他 2 バイト");
    const std::vector<std::string> lines = DifferenceLines(difference);
    // Nine changed bytes make seven lines: six fields, as the two copies of 城強度 share one, and a
    // last line for the two other bytes. The treasury comes before the fleet although the fleet
    // was changed first.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines[0].starts_with("坂井勘解由　戦闘能力 "));
    EXPECT_TRUE(lines[1].starts_with("坂井勘解由　大筒数 "));
    EXPECT_TRUE(lines[2].starts_with("武将 5　鉄砲数 "));
    EXPECT_TRUE(lines[3].starts_with("安土城　城強度 "));
    EXPECT_TRUE(lines[4].starts_with("資金 "));
    EXPECT_TRUE(lines[5].starts_with("ヒヅメロ　鉄船/大筒 "));
    EXPECT_EQ(lines[6], "その他 2 バイト");
}

// What the stronghold dialog writes: both copies of 城強度, 城守兵数 and 兵糧, each one line.
TEST(HistoryDifferences, AFieldKeptTwiceIsOneLine)
{
    Bytes version = BaseSave(), now = BaseSave();
    // Offsets 163 and 170 are the two places of 城強度. Both get the same value, so either of them
    // would yield 35 → 80.
    for (const std::size_t copy : {std::size_t{163}, std::size_t{170}}) {
        version[Azuchi + copy] = 35;
        now[Azuchi + copy] = 80;
    }
    version[Azuchi + 166] = version[Azuchi + 172] = 10;
    now[Azuchi + 166] = now[Azuchi + 172] = 20;
    version[Azuchi + 164] = version[Azuchi + 171] = 1;
    now[Azuchi + 164] = now[Azuchi + 171] = 2;
    const VersionDifference difference = Compare(version, now);
    // Six changed bytes give three lines. 城守兵数 stands before 兵糧 although it was set after it: the
    // order is that of the fields.
    EXPECT_EQ(difference.fields,
              (std::vector<std::string>{"安土城　城強度 35 → 80", "安土城　城守兵数 1 → 2",
                                        "安土城　兵糧 10 → 20"}));
    EXPECT_EQ(difference.otherBytes, 0u);
    EXPECT_EQ(SummaryLine(difference), "拠点 1");
}

TEST(HistoryDifferences, SameContentAndSizeDifferences)
{
    const Bytes base = BaseSave();
    EXPECT_EQ(SummaryLine(Compare(base, base)), "同じ内容");
    EXPECT_EQ(DifferenceLines(Compare(base, base)), (std::vector<std::string>{"同じ内容"}));

    // The same first bytes, one file longer: not the same content.
    Bytes longer = base;
    // The ten added bytes are zeros and the first 20000 stay equal, so the size is the one thing
    // to report.
    longer.resize(base.size() + 10, 0);
    const VersionDifference grown = Compare(base, longer);
    EXPECT_EQ(SummaryLine(grown), "サイズ");
    EXPECT_EQ(DifferenceLines(grown), (std::vector<std::string>{"サイズ 20000 → 20010 バイト"}));

    // A save cut short: the fields it no longer holds are not compared.
    Bytes cut(base.begin(), base.begin() + 100);
    // The changed byte lies within the 100 bytes that remain, so its field is still compared.
    // Fields behind the cut must not appear as changed to zero or to nothing.
    cut[Sakai + 19] ^= 1;
    const VersionDifference damaged = Compare(base, cut);
    EXPECT_EQ(damaged.fields.size(), 1u);
    EXPECT_EQ(SummaryLine(damaged), "武将 1 / サイズ");
    EXPECT_EQ(DifferenceLines(damaged).back(), "サイズ 20000 → 100 バイト");
    // With an empty file there is no field left to compare, and only the size remains.
    EXPECT_EQ(SummaryLine(Compare(base, {})), "サイズ");

    // Only the first bytes of a huge file are compared, and the count says so.
    const VersionDifference huge = CompareVersions(base, base.size(), base, 5'000'000'000);
    // The 20000 bytes at hand are equal, so the count is 0, but the rest of the claimed 5000000000
    // was not compared: "以上" says that there may be more. The file of 20010 bytes above was given
    // whole and so gets no such count.
    EXPECT_EQ(SummaryLine(huge), "その他 0 バイト以上 / サイズ");
}

// The treasury is the last field of the smallest save: compared when the shorter file ends
// right after it, and only then.
TEST(HistoryDifferences, TheLastFieldOfTheSmallestSaveIsCompared)
{
    Bytes version = BaseSave(20000), now = BaseSave(SmallestSave);
    // This is the very last byte of the smallest save, so the field can be compared only if the
    // check lets a field end exactly where the file does. The test needs both files to be built
    // alike up to the shorter one's end.
    version[TreasuryAt + 3] ^= 0x40;
    EXPECT_EQ(Compare(version, now).fields.size(), 1u) << "the treasury, in 19368 bytes";
    // The shorter file may stand on either side.
    EXPECT_EQ(Compare(now, version).fields.size(), 1u);
    // At 19367 bytes one of the treasury's four is missing, and a number read in part must not be
    // compared.
    now.pop_back();
    EXPECT_TRUE(Compare(version, now).fields.empty()) << "a file that ends inside it";
}

// Starts each test with a save that has two backups. The older one has 20480 bytes and 235 troops,
// the later one 20000 bytes and 255 troops, and the file itself holds the later content.
class HistoryRestore : public ::testing::Test
{
protected:
    // The order matters: the first backup has to be made before Overwrite replaces the content it
    // is to hold, and the second after it. The inode is noted last, and the tests compare with it
    // to see that the file was written in place.
    void SetUp() override
    {
        older = BaseSave(20480);
        older[Sakai + 19] = 235;
        save = dir.Write("save.001", older);
        first = BackUp(save, policy.folder, Moment(0));
        now = BaseSave(20000);
        now[Sakai + 19] = 255;
        Overwrite(now);
        second = BackUp(save, policy.folder, Moment(1));
        inode = Inode();
    }

    // Empties the file and opens it with "r+b", which neither creates nor replaces it, so the
    // inode stays the same. A failing ASSERT in here leaves this helper only, and the calling test
    // runs on.
    void Overwrite(const Bytes &bytes) const
    {
        fs::resize_file(save, 0);
        std::FILE *out = std::fopen(save.c_str(), "r+b");
        ASSERT_TRUE(out);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        ASSERT_EQ(std::fclose(out), 0);
    }

    ino_t Inode() const
    {
        struct stat info
        {};
        // EXPECT because the function returns a value. The struct starts zeroed, so a failed stat
        // gives inode 0.
        EXPECT_EQ(::stat(save.c_str(), &info), 0);
        return info.st_ino;
    }

    std::vector<fs::path> History() const
    {
        return Paths(ListBackups(policy.folder, save.string()));
    }

    TempFolder dir;
    // Declared after dir, whose path it uses. The number equals the count of backups SetUp makes,
    // so a restore that adds a third shows whether the older ones are left alone.
    BackupPolicy policy{dir.path() / "backups", 2};
    Bytes older, now;
    fs::path save, first, second;
    ino_t inode = 0;
};

TEST_F(HistoryRestore, PutsTheVersionBackByteForByteInPlaceAndKeepsEveryBackup)
{
    const WriteResult restored = RestoreVersion(save.string(), first.string(), policy);
    ASSERT_TRUE(restored) << restored.message;
    EXPECT_EQ(restored.message, texts::Restored);
    EXPECT_EQ(ReadFile(save), older); // 480 bytes longer than the file was
    // The same inode means that the save was written in place and not swapped for a new file by a
    // rename, so hard links to it still lead to the restored content.
    EXPECT_EQ(Inode(), inode);
    // The file as it was is already held by the newer copy: that copy is named, no other made.
    EXPECT_EQ(restored.backup, second);
    EXPECT_EQ(History(), (std::vector<fs::path>{second, first}));

    // And back again: the file shrinks to the later version's size. A content no copy holds
    // becomes one more version, and none is pruned for it.
    Bytes edited = older;
    // Neither backup holds 1 in this byte, one having 235 and the other 255, so the content is new
    // and has to be kept before it is overwritten.
    edited[Sakai + 19] = 1;
    Overwrite(edited);
    ASSERT_TRUE(RestoreVersion(save.string(), second.string(), policy));
    EXPECT_EQ(ReadFile(save), now);
    EXPECT_EQ(Inode(), inode);
    const std::vector<fs::path> history = History();
    ASSERT_EQ(history.size(), 3u);
    // The copy of the edited file has to come ahead of the two that SetUp dated with Moment.
    EXPECT_EQ(ReadFile(history[0]), edited);
}

TEST_F(HistoryRestore, PutsBackASaveThatWasCutShort)
{
    // Three bytes cannot be a save. The file being replaced need not be one: it is accepted as the
    // target and its bytes are kept as a backup like any other content.
    Overwrite({1, 2, 3});
    ASSERT_TRUE(RestoreVersion(save.string(), second.string(), policy));
    EXPECT_EQ(ReadFile(save), now);
    EXPECT_EQ(ReadFile(History()[0]), (Bytes{1, 2, 3}));
}

TEST_F(HistoryRestore, TheSmallestSaveGoesBack)
{
    // The lower limit itself is accepted; one byte less is refused in the next test.
    const Bytes smallest = BaseSave(SmallestSave);
    Overwrite(smallest);
    const fs::path copy = BackUp(save, policy.folder, Moment(2));
    // Back to 20000 bytes, so that the restore has to shorten the file to 19368 and not merely
    // rewrite it.
    Overwrite(now);
    ASSERT_TRUE(RestoreVersion(save.string(), copy.string(), policy));
    EXPECT_EQ(ReadFile(save), smallest);
}

TEST_F(HistoryRestore, RefusalsWriteNothing)
{
    const fs::path shortCopy = dir.Write("short.bak", Bytes(SmallestSave - 1, 1));
    const fs::path fifo = dir.path() / "fifo.bak";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A plain file stands where a parent folder would be needed, so the backup folder below it
    // cannot be made.
    const fs::path blocked = dir.Write("not-a-folder", {1});
    struct Case
    {
        const char *what;
        fs::path savePath, backupPath, folder;
        std::string_view message;
    };
    // Each row spoils one thing and leaves the rest in order: the version, the save's path or the
    // backup folder. The message shows which of them was found at fault.
    const std::vector<Case> cases = {
        {"version too short to be a save", save, shortCopy, policy.folder, texts::VersionNotASave},
        {"version gone", save, dir.path() / "gone.bak", policy.folder, texts::VersionNotASave},
        {"version not a file", save, fifo, policy.folder, texts::VersionNotASave},
        {"save gone", dir.path() / "save.002", first, policy.folder, texts::OpenFailed},
        {"save a folder", dir.path(), first, policy.folder, texts::OpenFailed},
        {"no backup of the file now", save, first, blocked / "backups", texts::BackupFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const WriteResult result =
            RestoreVersion(c.savePath.string(), c.backupPath.string(), {c.folder, 2});
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, c.message);
        // The rows share one save and one backup folder, so this is checked after each row; a
        // write by one row would otherwise be blamed on a later one. In the last row the content
        // is already held by a copy in the usual folder, but the folder given is another one.
        EXPECT_EQ(ReadFile(save), now);
        EXPECT_EQ(History().size(), 2u);
    }
}

// Each call of a restore failing in turn: a success has put the version back whole, a failure
// has changed nothing or is offered back, and putting back gives the file as it was.
TEST_F(HistoryRestore, AFailureAtAnyCallEndsNewOrOldOrOffered)
{
    // A run without faults records the calls a restore makes, and their number sets how far the
    // loop below goes. It also puts the older version into the save, which is why each round
    // begins by writing the later content back.
    FaultLayer clean;
    ASSERT_TRUE(RestoreVersion(save.string(), first.string(), policy, clean));
    const std::vector<Call> calls = clean.Trace();
    for (const int error : {EIO, ENOSPC}) {
        for (unsigned n = 0; n < calls.size(); ++n) {
            SCOPED_TRACE(std::to_string(n) + " " + CallName(calls[n]) + " errno " +
                         std::to_string(error));
            Overwrite(now);
            FaultLayer files;
            // Calls are struck by their place in the whole sequence, counted from 0, and not by
            // kind. Each round uses a new layer, so the count starts afresh.
            files.StrikeAtCallNumber(n, Fault::Error, error);
            const WriteResult result = RestoreVersion(save.string(), first.string(), policy, files);
            // Checked before the outcome is looked at: a restore must close what it opened,
            // whether it succeeded or not.
            EXPECT_EQ(files.OpenDescriptors(), 0);
            EXPECT_EQ(Inode(), inode);
            // The search uses the plain file layer, so the struck fault cannot hide a record left
            // on disk.
            const auto unfinished = FindUnfinishedSave(PosixFiles(), save.string(), policy);
            // A struck call need not make the restore fail. If success is reported, the file must
            // hold the older version in full.
            if (result) {
                EXPECT_EQ(ReadFile(save), older);
                continue;
            }
            EXPECT_FALSE(result.message.empty());
            // What the result says and what is found on disk must agree; otherwise the user would
            // be promised an offer that never comes, or get one unannounced.
            EXPECT_EQ(unfinished.has_value(), result.unfinished);
            // A failure with nothing unfinished must have left the save as it was before the call.
            if (!result.unfinished) {
                EXPECT_EQ(ReadFile(save), now);
                continue;
            }
            // A disk that no longer holds the version says so.
            if (error == ENOSPC && calls[n] == Call::Write) {
                EXPECT_EQ(result.reason, texts::NoSpace);
            }
            ASSERT_TRUE(unfinished);
            // Putting back works with no fault struck, and has to bring back the content from
            // before the restore, not the version that was being restored.
            ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
            EXPECT_EQ(ReadFile(save), now);
        }
    }
}

// Over 16 MiB a version is not compared; over 48 KiB its journal record would pass the
// 64 KiB a record may have (real saves are some 20 KiB).
TEST_F(HistoryRestore, AVersionTooLargeToCompareIsNotPutBack)
{
    // Each size is one byte over its limit: 16777217 against 16777216, and 49153 against 49152.
    for (const std::uintmax_t size :
         {std::uintmax_t{(16u << 20) + 1}, std::uintmax_t{48 * 1024 + 1}}) {
        SCOPED_TRACE(size);
        // The added ending keeps this file out of the listing although it lies in the backup
        // folder, so the count of two below is not disturbed.
        const fs::path huge = policy.folder / (first.filename().string() + ".huge");
        // The second round copies to the same path, and copy_file reports an error if the target
        // exists.
        fs::remove(huge);
        fs::copy_file(first, huge);
        fs::resize_file(huge, size); // sparse
        const WriteResult result = RestoreVersion(save.string(), huge.string(), policy);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.message, texts::VersionNotASave);
        EXPECT_EQ(result.reason, texts::TooLarge);
        EXPECT_EQ(ReadFile(save), now);
        EXPECT_EQ(History().size(), 2u) << "no copy made for it";
    }
}

// 別名で保存: a new file is made whole; an existing one is written as a 書込 writes, its
// content kept first.
TEST_F(HistoryRestore, ExportMakesANewFileOrKeepsWhatItReplaces)
{
    const fs::path fresh = dir.path() / "fresh.001";
    const WriteResult made = ExportVersion(first.string(), fresh.string(), policy);
    ASSERT_TRUE(made) << made.message;
    EXPECT_EQ(made.message, texts::Exported);
    // Nothing was replaced, so there is no backup to name.
    EXPECT_TRUE(made.backup.empty());
    EXPECT_EQ(ReadFile(fresh), older);

    const Bytes other = BaseSave(20100);
    const fs::path existing = dir.Write("other.001", other);
    // The target now exists, with a content and a size that neither version has, so the backup can
    // be told from both.
    const WriteResult replaced = ExportVersion(second.string(), existing.string(), policy);
    ASSERT_TRUE(replaced) << replaced.message;
    EXPECT_EQ(ReadFile(existing), now);
    ASSERT_FALSE(replaced.backup.empty());
    EXPECT_EQ(ReadFile(replaced.backup), other);
    // The kept copy belongs to the history of the file written to, not to that of the save the
    // version came from.
    EXPECT_EQ(Paths(ListBackups(policy.folder, existing.string())), (std::vector{replaced.backup}));
    // Exporting must leave the save itself alone.
    EXPECT_EQ(ReadFile(save), now);
}

TEST_F(HistoryRestore, ExportThatFailsLeavesNoHalfFile)
{
    const fs::path fresh = dir.path() / "fresh.001";
    FaultLayer files;
    files.FailAt(Call::Write, 1, ENOSPC);
    const WriteResult result = ExportVersion(first.string(), fresh.string(), policy, files);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.reason, texts::NoSpace);
    // The target was new, so a failed export has to remove what it had begun; a partial file could
    // later be taken for a save.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(files.OpenDescriptors(), 0);
    // A copy that cannot be a save is written nowhere.
    const fs::path shortCopy = dir.Write("short.bak", Bytes(SmallestSave - 1, 1));
    // The plain file layer is used here, so the refusal comes from the copy's length and not from
    // a struck call.
    EXPECT_EQ(ExportVersion(shortCopy.string(), fresh.string(), policy).message,
              texts::VersionNotASave);
    EXPECT_FALSE(fs::exists(fresh));
}

// The start value is fixed, so each call with one size gives the same bytes; the hash test relies
// on that when it builds them again.
Bytes Random(std::size_t size)
{
    Bytes bytes(size);
    std::uint32_t state = 12345;
    for (std::uint8_t &byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a few steps, so bits 16 to 23 are taken.
        // The first state is 3554416254, which shifted is 0xD3DC, so the first byte is 0xDC.
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

TEST(HistoryCheck, ACopyIsUsableOnlyWhenItCanBeASaveAndMatchesItsHash)
{
    const Bytes save = BaseSave();
    const VersionBytes whole{save, save.size()};
    const FileDigest digest = DigestOf(save);
    Bytes flipped = save;
    // One bit in the middle of the file is enough to give another digest, while length and records
    // still look like a save.
    flipped[12345] ^= 1;
    const FileDigest other = DigestOf(flipped);
    const FileDigest random = DigestOf(Random(save.size()));
    // A null indexed means that no hash is known for the copy. Otherwise it points to one of the
    // digests above, which the row does not own, so they must outlive the list.
    struct Case
    {
        const char *what;
        std::optional<VersionBytes> copy;
        const FileDigest *indexed;
        CopyCheck check;
    };
    // The same random bytes appear twice: without a hash the look of the content decides and they
    // are refused, with a matching hash they are sound. The row that is too large holds 20000
    // bytes but claims 1 GiB.
    const std::vector<Case> cases = {
        {"known and intact", whole, &digest, CopyCheck::Sound},
        {"unknown", whole, nullptr, CopyCheck::Unchecked},
        {"content changed since", whole, &other, CopyCheck::Damaged},
        {"gone", std::nullopt, &digest, CopyCheck::Gone},
        {"too short", VersionBytes{Bytes(SmallestSave - 1, 0), SmallestSave - 1}, nullptr,
         CopyCheck::TooShort},
        {"too large to read whole", VersionBytes{save, 1u << 30}, nullptr, CopyCheck::TooLarge},
        {"unknown and random bytes", VersionBytes{Random(save.size()), save.size()}, nullptr,
         CopyCheck::NotASave},
        // A known hash decides: the content is what the editor copied, whatever it looks like.
        {"known random bytes", VersionBytes{Random(save.size()), save.size()}, &random,
         CopyCheck::Sound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CopyCheck check = CheckCopy(c.copy, c.indexed);
        EXPECT_EQ(check, c.check);
        EXPECT_EQ(Restorable(check),
                  c.check == CopyCheck::Sound || c.check == CopyCheck::Unchecked);
        // A reason is given exactly when the copy cannot be restored. An unchecked copy can be, so
        // it has none.
        EXPECT_EQ(CheckReason(check).empty(), Restorable(check));
    }
}

TEST(HistoryValues, ACopyShowsTheRecordsItHoldsOtherwiseHouseByHouse)
{
    Bytes version = BaseSave(), now = BaseSave();
    version[Sakai + 19] = 235;     // 坂井勘解由, 織田家
    version[Azuchi + 161] = 8;     // 安土城 in this copy belongs to 武田家
    version[Nameless + 15] = 4;    // a nameless warlord
    version[BusyoAt(9) + 14] = 40; // a slot of no house: not listed
    // The record now differs from the file in more than its house, so it is missing from the lines
    // because 40 names no house and not because it is unchanged.
    version[BusyoAt(9) + 15] ^= 1;
    const std::vector<std::string> lines = ValueLines(version, now);
    // At least five lines are needed before they are indexed: two house headings, two warlords and
    // one stronghold.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "［織田家］");
    EXPECT_TRUE(lines[1].starts_with("坂井勘解由　戦闘能力 ")) << lines[1];
    EXPECT_NE(lines[1].find("　兵数 235　"), std::string::npos) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("武将 5　戦闘能力 4　")) << lines[2];
    // The heading follows the house in the copy, 8, not the 7 that the stronghold has in the file
    // now.
    EXPECT_EQ(lines[3], "［武田家］");
    EXPECT_TRUE(lines[4].starts_with("安土城　城強度 ")) << lines[4];
    // The treasury and the six fleet fields close the list, whatever changed.
    ASSERT_EQ(lines.size(), 5u + 1 + FleetSize);
    EXPECT_TRUE(lines[5].starts_with("資金 "));
    EXPECT_TRUE(lines.back().starts_with("ヒヅメロ　鉄船/大筒 "));

    // Nothing of the file now: every record of a house is listed.
    const std::vector<std::string> all = ValueLines(version, {});
    // With no file to compare with, unchanged records are listed too, so the list has to grow.
    EXPECT_GT(all.size(), lines.size());
    // The same records: said so.
    EXPECT_EQ(ValueLines(now, now).front(), "武将と拠点は今のファイルと同じです");
}

} // namespace
