// What protects a player's progress around a save: the check for a file changed since the
// load, the copies made before each write, and the read-back of what was written.

#include "savedata/Backup.h"
#include "savedata/SaveCommand.h"
#include "savedata/SaveGuard.h"
#include "savedata/Sha256.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Writes the high four bits of each byte before the low four, in lower case, to match the usual
// notation of the expected digests.
std::string Hex(const FileDigest &digest)
{
    std::string out;
    for (std::uint8_t b : digest) {
        static constexpr char digits[] = "0123456789abcdef";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

FileDigest Sum(std::string_view text)
{
    Sha256 sum;
    // The length is passed along with the pointer, so the text needs no terminator and an empty
    // one is hashed as zero bytes.
    sum.Update({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
    return sum.Finish();
}

TEST(Digest, KnownAnswers)
{
    EXPECT_EQ(Hex(Sum("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(Sum("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding spills into a second block.
    EXPECT_EQ(Hex(Sum("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1,000,000 bytes are exactly 15625 blocks of 64, so the padding takes up a block of its own
    // after a long run of full ones.
    const std::string million(1'000'000, 'a');
    EXPECT_EQ(Hex(Sum(million)),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Fixture with one save on disk, loaded into image, and a backup policy whose folder lies inside
// the temporary one. Tests change the file or the policy between calls of Save and then look at
// the copies left behind.
class SafeSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AllocWork(image));
        // Some tests flip byte 24000 of this file, so the save built here has to reach past that
        // offset.
        original = SaveBuilder(41, 25000).Treasury(1000).bytes();
        path = dir.Write("save.001", original);
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        // Just the path is set; the folder does not exist until a save or a test creates it.
        policy.folder = dir.path() / "state" / "backups";
    }

    // The folder's files, the index and its lock left out.
    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception, which the tests expecting no copy rely on.
        for (const auto &entry : fs::directory_iterator(policy.folder, ignored)) {
            if (!entry.path().filename().string().starts_with(BackupIndexName))
                found.push_back(entry.path());
        }
        // Directory order is unspecified. The time stamp in the names sorts as text, so the copies
        // of one save come out oldest first.
        std::sort(found.begin(), found.end());
        return found;
    }

    // The save stretched to size with a hole, loaded into other; empty when it did not load.
    fs::path LoadSparseCopy(SaveImage &other, const std::string &name, std::uintmax_t size) const
    {
        // The copy is loaded into the caller's image, so the fixture's own image stays bound to
        // save.001.
        auto copy = dir.path() / name;
        fs::copy_file(path, copy);
        fs::resize_file(copy, size);
        if (!AllocWork(other) || !ReadBlocks(other, copy.string()))
            return {};
        return copy;
    }

    // Starts from the fields as they are now and replaces the treasury alone, so the fleet is
    // written back as it was read. The policy goes in by pointer: a changed keep or clock counts
    // from the next call on.
    WriteResult Save(int treasury, FileLayer &files = PosixFiles())
    {
        TreasuryFleetFields fields = ReadTreasuryFleetFields(image);
        fields.Treasury = treasury;
        return SaveCommand(image, fields, files, &policy);
    }

    // Declared first and therefore destroyed last, so the folder object outlives the image and the
    // paths that point into it.
    TempFolder dir;
    SaveImage image;
    Bytes original;
    fs::path path;
    BackupPolicy policy;
};

TEST_F(SafeSave, GuardSeesOnlyChangesFromOutside)
{
    EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown);
    ASSERT_EQ(Save(2000).outcome, SaveOutcome::Written);
    EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown) << "our own write is known";

    // The flip keeps the file's length and the bytes of the regions, so comparing those alone
    // would not notice it.
    Bytes changed = ReadFile(path);
    changed[24000] ^= 1; // a byte no region holds: the game saved again
    dir.Write("save.001", changed);
    EXPECT_EQ(CompareWithDisk(image), DiskState::Changed);

    // A file that is gone is reported apart from one with other contents.
    fs::remove(path);
    EXPECT_EQ(CompareWithDisk(image), DiskState::Unreadable);
}

TEST_F(SafeSave, EachSaveLeavesACopyOfTheFileBeforeIt)
{
    std::vector<Bytes> before;
    for (int k = 0; k < 3; ++k) {
        before.push_back(ReadFile(path));
        // The treasury differs each time (5000, 5001, 5002), so each save finds contents that no
        // copy holds yet and has to make a new one.
        ASSERT_EQ(Save(5000 + k).outcome, SaveOutcome::Written);
    }
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(ReadFile(copies[k]), before[k]) << copies[k];
        EXPECT_TRUE(copies[k].filename().string().starts_with("save.001."));
        // The copy must be readable and writable by its owner and by nobody else; the mask drops
        // what is not a permission bit.
        EXPECT_EQ(fs::status(copies[k]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

// Retention by need: PruneBackups over copies of given ages, contents, origins and pins.
TEST_F(SafeSave, PruningKeepsWhatIsNeededAndRemovesTheRestOldestFirst)
{
    // One copy to set up before pruning. With indexed false no index entry is added, so pruning
    // finds the copy in the folder without a recorded digest or origin.
    struct Made
    {
        int ageDays;
        char content;
        BackupOrigin origin = BackupOrigin::BeforeSave;
        bool pinned = false;
        bool indexed = true;
    };
    const auto G = BackupOrigin::GamesVersion;
    // Run with keep at 3. For the contents a b a b c, counting from the newest gives c, b and a;
    // the older a and b are repeats and go, hence "--yyy". In the game's version row, d, e and f
    // fill the three places and b stays as the newest of the two G copies, while a and c go.
    const struct
    {
        const char *name;
        std::vector<Made> copies; // oldest first
        std::optional<char> firstLoaded;
        std::string kept; // 'y' or '-' per copy
    } rows[] = {
        {"the newest three contents",
         {{40, 'a'}, {35, 'b'}, {30, 'c'}, {25, 'd'}, {20, 'e'}},
         {},
         "--yyy"},
        {"a content held twice counts once",
         {{40, 'a'}, {35, 'b'}, {30, 'a'}, {25, 'b'}, {20, 'c'}},
         {},
         "--yyy"},
        {"every copy younger than 7 days",
         {{40, 'a'}, {6, 'b'}, {5, 'c'}, {4, 'd'}, {3, 'e'}, {1, 'f'}},
         {},
         "-yyyyy"},
        {"the newest game's version",
         {{50, 'a', G}, {45, 'b', G}, {40, 'c'}, {35, 'd'}, {30, 'e'}, {25, 'f'}},
         {},
         "-y-yyy"},
        {"every pinned copy",
         {{50, 'a', BackupOrigin::BeforeSave, true}, {40, 'b'}, {35, 'c'}, {30, 'd'}, {25, 'e'}},
         {},
         "y-yyy"},
        {"the file as first loaded",
         {{50, 'a'}, {40, 'b'}, {35, 'c'}, {30, 'd'}, {25, 'e'}},
         'a',
         "y-yyy"},
        {"copies the index does not know count as contents of their own",
         {{40, 'a', BackupOrigin::Unknown, false, false},
          {35, 'a', BackupOrigin::Unknown, false, false},
          {30, 'a', BackupOrigin::Unknown, false, false},
          {25, 'a', BackupOrigin::Unknown, false, false}},
         {},
         "-yyy"},
    };
    const auto now = std::chrono::system_clock::now();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Copies left from the row before would count as contents in this one.
        fs::remove_all(policy.folder);
        policy.keep = 3;
        std::vector<fs::path> copies;
        std::optional<FileDigest> firstLoaded;
        for (const Made &made : row.copies) {
            const Bytes content(100, static_cast<std::uint8_t>(made.content));
            // The contents come from a scratch file, but the copy is made under the name of the
            // save. That name gives the prefix by which PruneBackups finds it.
            const fs::path scratch = dir.Write("content", content);
            SaveFile file(PosixFiles(), scratch.string());
            ASSERT_TRUE(file.IsRegular());
            FileDigest digest{};
            // The time handed in stands for the copy's age, and the digest comes back through the
            // last argument for the index entry and for firstLoaded.
            const auto copy = MakeBackup(file, path.string(), policy,
                                         now - std::chrono::days(made.ageDays), nullptr, &digest);
            ASSERT_TRUE(copy);
            copies.push_back(*copy);
            if (made.indexed) {
                ASSERT_TRUE(AddBackupEntry(
                    PosixFiles(), policy.folder,
                    {copy->filename().string(), made.origin, digest, made.pinned, {}}));
            }
            // An empty optional equals no character, so in rows without a first loaded content
            // firstLoaded stays unset.
            if (row.firstLoaded == made.content)
                firstLoaded = digest;
        }
        // The last copy is passed as the one just made, which pruning must spare; it is also the
        // newest in each row. The same now served for the ages, so no copy drifts across the 7 day
        // limit while the test runs.
        ASSERT_TRUE(
            PruneBackups(PosixFiles(), path.string(), policy, {copies.back(), firstLoaded}, now));
        std::string kept;
        for (const fs::path &copy : copies)
            kept += fs::exists(copy) ? 'y' : '-';
        EXPECT_EQ(kept, row.kept);
        // The index forgets the copies that went.
        for (const BackupEntry &entry : ReadBackupIndex(PosixFiles(), policy.folder))
            EXPECT_TRUE(fs::exists(policy.folder / entry.fileName)) << entry.fileName;
    }
}

// Found by trying: a file manager's copy, a copy the player named to keep, and other files
// under a backup-like name were pruned by name; so was any ".tmp" of that start.
TEST_F(SafeSave, ThePlayersFilesInTheBackupsFolderSurvive25Saves)
{
    // Made ahead of the first save, so that the player's files are already there when pruning
    // first looks at the folder.
    fs::create_directories(policy.folder);
    const std::string prefix = BackupPrefix(path.string());
    const std::string stamp = "20200101T000000.000000Z";
    // Each name misses the exact form of prefix, stamp, two digits and ".bak" in some way: other
    // text in the middle, one digit instead of two, something after the ending, or another prefix.
    const std::vector<std::string> players = {
        prefix + "keep.bak",
        prefix + stamp + ".00 (copy).bak",
        prefix + stamp + ".00.bak.orig",
        prefix + stamp + ".0.bak",
        prefix + "mine.tmp",
        prefix + stamp + ".00.tmp~",
        "save.001.zzzzzzzz." + stamp + ".00.bak",
        "notes.txt",
    };
    std::map<std::string, Bytes> before;
    for (const std::string &name : players) {
        // Each file holds its own name as contents, so a replaced or mixed-up file shows as well
        // as a missing one.
        before[name] = Bytes(name.begin(), name.end());
        dir.Write("state/backups/" + name, before[name]);
    }
    // Our exact name form, but a folder and a link: not copies of ours either.
    fs::create_directory(policy.folder / (prefix + stamp + ".01.bak"));
    fs::create_symlink(path, policy.folder / (prefix + stamp + ".02.bak"));

    auto day = std::chrono::system_clock::now();
    // The clock refers to the local day, so moving day forward moves the time of the next save. It
    // must not be called after this test body ends.
    policy.clock = [&day] { return day; };
    for (int k = 0; k < 25; ++k) {
        ASSERT_EQ(Save(7000 + k).outcome, SaveOutcome::Written);
        day += std::chrono::days(1);
    }
    for (const auto &[name, bytes] : before)
        EXPECT_EQ(ReadFile(policy.folder / name), bytes) << name;
    EXPECT_TRUE(fs::is_directory(policy.folder / (prefix + stamp + ".01.bak")));
    EXPECT_TRUE(fs::is_symlink(policy.folder / (prefix + stamp + ".02.bak")));
    // Ours: the newest 20 contents, and the file as loaded, which is the oldest.
    const auto ours = BackupsOf(path.string(), policy);
    // The 25 saves copied the original and then the states 7000 to 7023. The newest 20 are 7004 to
    // 7023, and the original makes 21.
    ASSERT_EQ(ours.size(), 21u);
    EXPECT_EQ(ReadFile(ours.front()), original);
}

// Found by trying: load, edit once, 書込 21 times, and no copy of the file as loaded was left.
TEST_F(SafeSave, TwentyFiveSavesKeepTheFileAsLoaded)
{
    // Saving the same edit meets two contents, the original and the state with 5555, hence 2
    // copies. A new edit each time meets 25; at 10 days apart the 7 day rule holds back hardly any
    // of them, which leaves the newest 20 and the original.
    const struct
    {
        const char *name;
        bool sameEdit;
        std::chrono::days between;
        std::size_t copies;
    } rows[] = {
        {"the same edit saved again and again: one copy a content", true, std::chrono::days(0), 2},
        {"a new edit each time, the copies aged 10 days apart", false, std::chrono::days(10), 21},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(policy.folder);
        // Puts back the untouched save and loads it again, so the second row does not start from
        // the first row's last edit.
        dir.Write("save.001", original);
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        auto day = std::chrono::system_clock::now();
        policy.clock = [&day] { return day; };
        for (int k = 0; k < 25; ++k) {
            ASSERT_EQ(Save(row.sameEdit ? 5555 : 5000 + k).outcome, SaveOutcome::Written);
            day += row.between;
        }
        const auto copies = BackupsOf(path.string(), policy);
        EXPECT_EQ(copies.size(), row.copies);
        ASSERT_FALSE(copies.empty());
        EXPECT_EQ(ReadFile(copies.front()), original) << "the file as loaded";
    }
}

// The index names where each copy came from: the file as loaded is the game's version, unless
// the editor's own last write left it; later copies hold states before a 書込.
TEST_F(SafeSave, EachCopyIsIndexedWithItsOrigin)
{
    // Reads the index afresh on each call. The entry points into the local list, so the origin is
    // taken out before the list goes. A copy without an entry gives Unknown, which fails the
    // expectations below.
    const auto originOf = [&](const fs::path &copy) {
        const auto entries = ReadBackupIndex(PosixFiles(), policy.folder);
        const BackupEntry *entry = FindBackupEntry(entries, copy.filename().string());
        return entry ? entry->origin : BackupOrigin::Unknown;
    };
    const WriteResult first = Save(1111);
    const WriteResult second = Save(2222);
    EXPECT_EQ(originOf(first.backup), BackupOrigin::GamesVersion);
    EXPECT_EQ(originOf(second.backup), BackupOrigin::BeforeSave);
    // The next run loads what this one wrote: its copy is no game's version.
    const Bytes written = ReadFile(path);
    // A second image stands for a new run: it knows the file just from loading it, and the
    // folder's index has to tell that the editor wrote it.
    SaveImage next;
    ASSERT_TRUE(AllocWork(next));
    ASSERT_TRUE(ReadBlocks(next, path.string()));
    TreasuryFleetFields fields = ReadTreasuryFleetFields(next);
    fields.Treasury = 3333;
    const WriteResult third = SaveCommand(next, fields, PosixFiles(), &policy);
    ASSERT_EQ(third.outcome, SaveOutcome::Written);
    EXPECT_EQ(ReadFile(third.backup), written);
    EXPECT_EQ(originOf(third.backup), BackupOrigin::BeforeSave);
    // The game saves in between: the next run's first copy is its version again.
    Bytes game = ReadFile(path);
    // After this flip the file no longer matches the editor's last write, which is what makes it
    // the game's version again.
    game[24000] ^= 1;
    dir.Write("save.001", game);
    next.FirstLoadedDigest.reset(); // as a new run
    ASSERT_TRUE(ReadBlocks(next, path.string()));
    const WriteResult fourth = SaveCommand(next, fields, PosixFiles(), &policy);
    EXPECT_EQ(originOf(fourth.backup), BackupOrigin::GamesVersion);
    for (const WriteResult *saved : {&first, &second, &third, &fourth}) {
        const auto entries = ReadBackupIndex(PosixFiles(), policy.folder);
        const BackupEntry *entry = FindBackupEntry(entries, saved->backup.filename().string());
        ASSERT_TRUE(entry);
        // Hashes the copy on disk again, so an entry that names the right file but carries another
        // content's digest is caught.
        EXPECT_EQ(DigestOfFile(PosixFiles(), saved->backup), entry->digest);
    }
}

// The index deleted or damaged between saves: no copy goes for it, and a content a copy holds
// is found by the copy's own bytes and not copied again.
TEST_F(SafeSave, ALostIndexCostsNoCopyAndCopiesNoContentTwice)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "deleted");
        fs::remove_all(policy.folder);
        dir.Write("save.001", original);
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        const WriteResult first = Save(1234);
        ASSERT_EQ(first.outcome, SaveOutcome::Written);
        const fs::path index = policy.folder / std::string(BackupIndexName);
        if (damaged)
            dir.Write(fs::relative(index, dir.path()).string(), {'j', 'u', 'n', 'k'});
        else
            fs::remove(index);
        // Brings back contents that a copy already holds, so the next save has to recognise them
        // without help from the index.
        dir.Write("save.001", original); // the file as it was, from the game
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        const WriteResult again = Save(1234);
        ASSERT_EQ(again.outcome, SaveOutcome::Written);
        // The result names the copy that already existed. There is still one copy in the folder,
        // because the state with 1234 was overwritten from outside before another save could copy
        // it.
        EXPECT_EQ(again.backup, first.backup);
        EXPECT_EQ(BackupsOf(path.string(), policy), std::vector<fs::path>{first.backup});
        EXPECT_EQ(ReadFile(first.backup), original);
    }
}

TEST_F(SafeSave, SavesOfTheSameNameInOtherFoldersKeepTheirOwnCopies)
{
    ASSERT_EQ(Save(1).outcome, SaveOutcome::Written);
    fs::create_directory(dir.path() / "other");
    const auto otherPath = dir.Write("other/save.001", original);
    SaveImage other;
    ASSERT_TRUE(AllocWork(other));
    ASSERT_TRUE(ReadBlocks(other, otherPath.string()));
    // The lowest limit that still keeps a content, so copies counted together for both files would
    // compete for one place.
    policy.keep = 1;
    ASSERT_EQ(SaveCommand(other, ReadTreasuryFleetFields(other), PosixFiles(), &policy).outcome,
              SaveOutcome::Written);
    // Both files held the same bytes. If copies were shared by file name, the second save would
    // have found its content there and made none.
    EXPECT_EQ(Backups().size(), 2u);
}

TEST_F(SafeSave, ACopyThatCannotBeMadeStopsTheSave)
{
    // A file where the folder should be: the folder cannot be made, even as root.
    fs::create_directories(policy.folder.parent_path());
    dir.Write("state/backups", {1});
    const WriteResult result = Save(777);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, texts::BackupFailed);
    // The copy comes before the write, so a save that stops at the copy has not touched the file.
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(SafeSave, NoCopyWhenTheFileCannotBeOpened)
{
    FaultLayer files;
    // The first open fails, and that is the save file's own: the message is the one for opening,
    // and the save ends before a copy is begun.
    files.FailAt(Call::Open, 1, EACCES);
    EXPECT_EQ(Save(1, files).message, texts::OpenFailed);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(SafeSave, AWriteThatReadsBackDifferentlyIsAFailure)
{
    FaultLayer files;
    // The write itself goes through and just the reads after it differ, so nothing but the
    // read-back can notice.
    files.CorruptReadsAfterWrite();
    const WriteResult result = Save(4242, files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, texts::VerifyFailed);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 1u);
    // The copy was made before the write and is still there after the failure, so the player can
    // go back to the original.
    EXPECT_EQ(ReadFile(copies[0]), original);
    EXPECT_NE(CompareWithDisk(image), DiskState::AsKnown) << "a failed save is not remembered";
}

TEST_F(SafeSave, ALargeFileIsKnownAgainAfterOurOwnSave)
{
    // Above 4 MiB a file is known by its size, time and regions; the time moves with our save.
    SaveImage big;
    // 8 MiB lies above the 4 MiB limit, so the check by size, time and regions is the one at work.
    const auto large = LoadSparseCopy(big, "save.003", 8ull << 20);
    // SaveCommand is given no path and writes to the file named in the image, so big must be bound
    // to the stretched copy.
    ASSERT_EQ(big.SaveFileName, large.string());
    // The second round starts from what the first save remembered, so a state that is not renewed
    // after a write would show.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(SaveCommand(big, {100 + k, {}}).outcome, SaveOutcome::Written);
        EXPECT_EQ(CompareWithDisk(big), DiskState::AsKnown) << "after save " << k;
    }
    // Opening for both reading and writing does not truncate. The temporary stream closes at the
    // end of the statement, so the byte is on disk before the comparison.
    std::fstream(large, std::ios::in | std::ios::out | std::ios::binary).seekp(3000).put(0x55);
    EXPECT_EQ(CompareWithDisk(big), DiskState::Changed);
}

TEST_F(SafeSave, ACopyJustMadeSurvivesAClockSetBack)
{
    const auto now = std::chrono::system_clock::now();
    policy.keep = 2;
    for (const auto when : {now, now + std::chrono::seconds(1)}) {
        SaveFile file(PosixFiles(), path.string());
        ASSERT_TRUE(file.LooksLikeSave());
        ASSERT_TRUE(MakeBackup(file, path.string(), policy, when));
    }
    SaveFile file(PosixFiles(), path.string());
    ASSERT_TRUE(file.LooksLikeSave());
    // The copy made last carries the earliest time, as after a clock set back by an hour, so by
    // age it would be the first to go.
    const auto made = MakeBackup(file, path.string(), policy, now - std::chrono::hours(1));
    ASSERT_TRUE(made);
    policy.keep = 1;
    // Looking from 30 days ahead puts the copies past the 7 day limit, leaving keep and the copy
    // named here to decide.
    ASSERT_TRUE(PruneBackups(PosixFiles(), path.string(), policy, {*made, {}},
                             now + std::chrono::days(30)));
    const auto copies = Backups();
    // One place goes to the newest by time, made for now plus one second, and the copy just made
    // stays besides; the one made for now goes.
    EXPECT_EQ(copies.size(), 2u);
    EXPECT_TRUE(std::find(copies.begin(), copies.end(), *made) != copies.end());
}

TEST_F(SafeSave, SparseFileStaysSparseInItsCopy)
{
    SaveImage big;
    ASSERT_FALSE(LoadSparseCopy(big, "save.002", 64ull << 20).empty());
    ASSERT_EQ(SaveCommand(big, ReadTreasuryFleetFields(big), PosixFiles(), &policy).outcome,
              SaveOutcome::Written);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 1u);
    // The length must be the full 64 MiB although little is stored, so the hole at the end has to
    // be carried over too.
    EXPECT_EQ(fs::file_size(copies[0]), 64ull << 20);
    struct stat info
    {};
    ASSERT_EQ(stat(copies[0].c_str(), &info), 0);
    // st_blocks counts units of 512 bytes really allocated; a copy written out in full would take
    // 64 MiB, far over this 1 MiB bound.
    EXPECT_LT(info.st_blocks * 512, 1 << 20);
}

TEST_F(SafeSave, CopiesWithinOneMicrosecondKeepTheirOrder)
{
    const auto now = std::chrono::system_clock::now();
    policy.keep = 0; // even so, the copy just made stays
    SaveFile first(PosixFiles(), path.string());
    ASSERT_TRUE(first.LooksLikeSave());
    ASSERT_TRUE(MakeBackup(first, path.string(), policy, now));

    Bytes changed = original;
    // Gives the second copy contents of its own, so the check at the end can tell which of the two
    // survived.
    changed[0] ^= 0xFF;
    dir.Write("save.001", changed);
    SaveFile second(PosixFiles(), path.string());
    ASSERT_TRUE(second.LooksLikeSave());
    // Made with the same now, so the stamps are equal and the names have to differ, and sort, by
    // what follows the stamp.
    const auto newest = MakeBackup(second, path.string(), policy, now);
    ASSERT_TRUE(newest);
    ASSERT_TRUE(PruneBackups(PosixFiles(), path.string(), policy, {*newest, {}},
                             now + std::chrono::days(30)));
    EXPECT_EQ(Backups(), std::vector<fs::path>{*newest});
    EXPECT_EQ(ReadFile(*newest), changed);
}

TEST_F(SafeSave, TheCopyOfAHugeSparseFileReadsOnlyItsData)
{
    SaveImage big;
    // The ull suffix matters: 4 << 30 does not fit in a 32-bit int.
    ASSERT_FALSE(LoadSparseCopy(big, "save.004", 4ull << 30).empty());
    FaultLayer files;
    ASSERT_EQ(SaveCommand(big, ReadTreasuryFleetFields(big), files, &policy).outcome,
              SaveOutcome::Written);
    // The holes are skipped rather than read: 4 GiB would take 65536 reads of 64 KiB.
    EXPECT_LT(files.Calls(Call::Read), 20);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::file_size(copies[0]), 4ull << 30);
    std::ifstream copy(copies[0], std::ios::binary);
    // Compares the stretch that held data; the rest of the 4 GiB is hole, and reading it here
    // would take long.
    Bytes head(original.size());
    copy.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, original);
}

TEST(BackupFolder, FollowsTheStateDirectory)
{
    // An absolute state directory wins over the home folder. A missing or relative one falls back
    // to .local/state below home, and with neither the path is empty.
    EXPECT_EQ(DefaultBackupFolder("/x/state", "/home/p"),
              fs::path("/x/state/zomar-editor/backups"));
    EXPECT_EQ(DefaultBackupFolder(nullptr, "/home/p"),
              fs::path("/home/p/.local/state/zomar-editor/backups"));
    EXPECT_EQ(DefaultBackupFolder("relative", "/home/p"),
              fs::path("/home/p/.local/state/zomar-editor/backups"));
    EXPECT_EQ(DefaultBackupFolder(nullptr, nullptr), fs::path());
    // Trailing slashes and the root as home give no doubled separators.
    EXPECT_EQ(StateFolder("/x/state//", nullptr), "/x/state/zomar-editor");
    EXPECT_EQ(StateFolder(nullptr, "/home/p/"), "/home/p/.local/state/zomar-editor");
    EXPECT_EQ(StateFolder(nullptr, "/"), "/.local/state/zomar-editor");
    // An empty state directory counts as not set, and without a home folder the result is an empty
    // string, not a path from the root.
    EXPECT_EQ(StateFolder("", nullptr), "");
    EXPECT_EQ(DefaultBackupFolder(nullptr, "/"), fs::path("/.local/state/zomar-editor/backups"));
}

} // namespace
