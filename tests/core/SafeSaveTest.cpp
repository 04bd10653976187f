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
#include <set>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// Checks the digest against published answers, then runs real saves in a temporary folder and
// looks at what they leave behind. The SafeSave fixture loads one file into an image and keeps the
// original bytes and a backup policy beside it. A test saves through Save or SaveCommand, at times
// with a file layer that fails on purpose, and then compares the file, the backups folder and the
// verdict of CompareWithDisk. The image has to be loaded first, since SaveCommand is given no path
// and takes the file from the image.
std::string Hex(const FileDigest &digest)
{
    std::string out;
    for (std::uint8_t b : digest) {
        static constexpr char digits[] = "0123456789abcdef";
        // The high half comes first, so 0xE3 gives digits[14] and digits[3], "e3".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Feeds the whole text in a single Update, so a long text makes that one call run through many
// blocks.
FileDigest Sum(std::string_view text)
{
    Sha256 sum;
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
    // A million bytes fill exactly 15625 blocks of 64, so the padding gets a block of its own.
    const std::string million(1'000'000, 'a');
    EXPECT_EQ(Hex(Sum(million)),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

class SafeSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The work areas must exist before ReadBlocks, which refuses an image without them. A
        // failed ASSERT in SetUp also keeps the test body from running.
        ASSERT_TRUE(AllocWork(image));
        // 25000 bytes leave a tail behind the treasury, which ends at 19368; the guard test
        // changes a byte in that tail.
        original = SaveBuilder(41, 25000).Treasury(1000).bytes();
        path = dir.Write("save.001", original);
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        // The folder is only named here, not created; making it is left to the save.
        policy.folder = dir.path() / "state" / "backups";
    }

    std::vector<fs::path> Backups() const
    {
        std::vector<fs::path> found;
        // With an error code, a missing folder gives an empty listing instead of an exception, so
        // "no copies" and "no folder" look the same to the tests.
        std::error_code ignored;
        for (const auto &entry : fs::directory_iterator(policy.folder, ignored))
            found.push_back(entry.path());
        // Directory order is unspecified. Sorting by name puts the copies in order of age, which
        // the tests rely on when they take copies[k] or copies.back().
        std::sort(found.begin(), found.end());
        return found;
    }

    // The save stretched to size with a hole, loaded into other; empty when it did not load.
    fs::path LoadSparseCopy(SaveImage &other, const std::string &name, std::uintmax_t size) const
    {
        auto copy = dir.path() / name;
        fs::copy_file(path, copy);
        // Growing a file this way adds a range that reads as zeros and takes no disk space where
        // the file system supports holes.
        fs::resize_file(copy, size);
        if (!AllocWork(other) || !ReadBlocks(other, copy.string()))
            return {};
        return copy;
    }

    SaveResult Save(int treasury, FileLayer &files = PosixFiles())
    {
        // Starting from the fields in the image keeps the fleet as it is, so only the treasury
        // changes.
        TreasuryFleetFields fields = ReadTreasuryFleetFields(image);
        fields.Treasury = treasury;
        return SaveCommand(image, fields, files, &policy);
    }

    TempFolder dir;
    SaveImage image;
    Bytes original;
    fs::path path;
    BackupPolicy policy;
};

TEST_F(SafeSave, GuardSeesOnlyChangesFromOutside)
{
    EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown);
    // A successful save must renew what the image remembers of the file, or the next comparison
    // would take our own bytes for a foreign change.
    ASSERT_EQ(Save(2000).outcome, SaveOutcome::Written);
    EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown) << "our own write is known";

    Bytes changed = ReadFile(path);
    changed[24000] ^= 1; // a byte no region holds: the game saved again
    dir.Write("save.001", changed);
    EXPECT_EQ(CompareWithDisk(image), DiskState::Changed);

    fs::remove(path);
    EXPECT_EQ(CompareWithDisk(image), DiskState::Unreadable);
}

TEST_F(SafeSave, EachSaveLeavesACopyOfTheFileBeforeIt)
{
    std::vector<Bytes> before;
    for (int k = 0; k < 3; ++k) {
        // Taken before each save, so the copies should hold treasury 1000, 5000 and 5001; 5002
        // stands only in the save itself.
        before.push_back(ReadFile(path));
        ASSERT_EQ(Save(5000 + k).outcome, SaveOutcome::Written);
    }
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t k = 0; k < copies.size(); ++k) {
        EXPECT_EQ(ReadFile(copies[k]), before[k]) << copies[k];
        EXPECT_TRUE(copies[k].filename().string().starts_with("save.001."));
        // The copy may be read and written by its owner, with no rights for group or others.
        EXPECT_EQ(fs::status(copies[k]).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(SafeSave, KeepsTheNewestCopiesOnly)
{
    policy.keep = 20;
    // The 23 copies hold the treasury before each save: 1000, then 0 to 21. Keeping 20 drops 1000,
    // 0 and 1.
    for (int k = 0; k < 23; ++k)
        ASSERT_EQ(Save(k).outcome, SaveOutcome::Written);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 20u);
    // The newest copy holds the file before the last save: treasury 21.
    const Bytes newest = ReadFile(copies.back());
    EXPECT_EQ(Bytes(newest.begin() + 19364, newest.begin() + 19368), (Bytes{21, 0, 0, 0}));
}

TEST_F(SafeSave, SavesOfTheSameNameInOtherFoldersKeepTheirOwnCopies)
{
    ASSERT_EQ(Save(1).outcome, SaveOutcome::Written);
    fs::create_directory(dir.path() / "other");
    const auto otherPath = dir.Write("other/save.001", original);
    SaveImage other;
    ASSERT_TRUE(AllocWork(other));
    ASSERT_TRUE(ReadBlocks(other, otherPath.string()));
    // Pruning must count per save path. If it went by file name alone, a limit of 1 would leave
    // one copy for both folders instead of two.
    policy.keep = 1;
    ASSERT_EQ(SaveCommand(other, ReadTreasuryFleetFields(other), PosixFiles(), &policy).outcome,
              SaveOutcome::Written);
    EXPECT_EQ(Backups().size(), 2u);
}

TEST_F(SafeSave, ACopyThatCannotBeMadeStopsTheSave)
{
    // A file where the folder should be: the folder cannot be made, even as root.
    fs::create_directories(policy.folder.parent_path());
    dir.Write("state/backups", {1});
    const SaveResult result = Save(777);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, texts::BackupFailed);
    // The copy comes before the first write, so when it fails the save file is still untouched.
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(SafeSave, NoCopyWhenTheFileCannotBeOpened)
{
    FaultLayer files;
    // The save file is opened before a copy is begun, so a refused open leaves no copy behind.
    files.FailAt(Call::Open, 1, EACCES);
    EXPECT_EQ(Save(1, files).message, texts::OpenFailed);
    EXPECT_TRUE(Backups().empty());
}

TEST_F(SafeSave, AWriteThatReadsBackDifferentlyIsAFailure)
{
    FaultLayer files;
    files.CorruptReadsAfterWrite();
    const SaveResult result = Save(4242, files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, texts::VerifyFailed);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 1u);
    // The copy was read before anything was written, so the corrupted reads do not touch it and it
    // can still restore the file.
    EXPECT_EQ(ReadFile(copies[0]), original);
    EXPECT_NE(CompareWithDisk(image), DiskState::AsKnown) << "a failed save is not remembered";
}

TEST_F(SafeSave, ALargeFileIsKnownAgainAfterOurOwnSave)
{
    // Above 4 MiB a file is known by its size, time and regions; the time moves with our save.
    SaveImage big;
    const auto large = LoadSparseCopy(big, "save.003", 8ull << 20);
    ASSERT_EQ(big.SaveFileName, large.string());
    // The second round shows that the state remembered after the first save serves for another
    // save too.
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(SaveCommand(big, {100 + k, {}}).outcome, SaveOutcome::Written);
        EXPECT_EQ(CompareWithDisk(big), DiskState::AsKnown) << "after save " << k;
    }
    // Offset 3000 lies in Block B, one of the regions that count for a large file. Opening with in
    // and out avoids truncation, and the temporary stream closes at the end of the statement, so
    // the byte is written before the comparison.
    std::fstream(large, std::ios::in | std::ios::out | std::ios::binary).seekp(3000).put(0x55);
    EXPECT_EQ(CompareWithDisk(big), DiskState::Changed);
}

TEST_F(SafeSave, ACopyJustMadeSurvivesAClockSetBack)
{
    const auto now = std::chrono::system_clock::now();
    policy.keep = 2;
    // Two copies, dated now and a second later, already fill the limit of 2 before the one from
    // the set-back clock arrives.
    for (const auto when : {now, now + std::chrono::seconds(1)}) {
        SaveFile file(PosixFiles(), path.string());
        ASSERT_TRUE(file.LooksLikeSave());
        ASSERT_TRUE(MakeBackup(file, path.string(), policy, when));
    }
    SaveFile file(PosixFiles(), path.string());
    ASSERT_TRUE(file.LooksLikeSave());
    const auto made = MakeBackup(file, path.string(), policy, now - std::chrono::hours(1));
    ASSERT_TRUE(made);
    // By date the third copy is the oldest and would be the first to go. Passing its path spares
    // it, and one of the other two is dropped instead.
    PruneBackups(PosixFiles(), path.string(), policy, *made);
    const auto copies = Backups();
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
    EXPECT_EQ(fs::file_size(copies[0]), 64ull << 20);
    struct stat info
    {};
    // The length alone cannot show a hole, so the allocated blocks are counted, in units of 512
    // bytes: under 1 MiB for a file of 64 MiB.
    ASSERT_EQ(stat(copies[0].c_str(), &info), 0);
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
    // One changed byte makes the two copies differ, so the content at the end tells which of them
    // survived.
    changed[0] ^= 0xFF;
    dir.Write("save.001", changed);
    SaveFile second(PosixFiles(), path.string());
    ASSERT_TRUE(second.LooksLikeSave());
    // The same time as for the first copy, so the time alone cannot tell the two apart.
    const auto newest = MakeBackup(second, path.string(), policy, now);
    ASSERT_TRUE(newest);
    PruneBackups(PosixFiles(), path.string(), policy, *newest);
    EXPECT_EQ(Backups(), std::vector<fs::path>{*newest});
    EXPECT_EQ(ReadFile(*newest), changed);
}

TEST_F(SafeSave, TheCopyOfAHugeSparseFileReadsOnlyItsData)
{
    SaveImage big;
    ASSERT_FALSE(LoadSparseCopy(big, "save.004", 4ull << 30).empty());
    // Counts the reads of the whole save, those for the copy as well as those for the read-back.
    FaultLayer files;
    ASSERT_EQ(SaveCommand(big, ReadTreasuryFleetFields(big), files, &policy).outcome,
              SaveOutcome::Written);
    // The holes are skipped rather than read: 4 GiB would take 65536 reads of 64 KiB.
    EXPECT_LT(files.Calls(Call::Read), 20);
    const auto copies = Backups();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::file_size(copies[0]), 4ull << 30);
    std::ifstream copy(copies[0], std::ios::binary);
    // Only the first 25000 bytes are compared; the rest of the 4 GiB is hole.
    Bytes head(original.size());
    copy.read(reinterpret_cast<char *>(head.data()), static_cast<std::streamsize>(head.size()));
    EXPECT_EQ(head, original);
}

TEST(BackupFolder, FollowsTheStateDirectory)
{
    EXPECT_EQ(DefaultBackupFolder("/x/state", "/home/p"),
              fs::path("/x/state/zomar-editor/backups"));
    EXPECT_EQ(DefaultBackupFolder(nullptr, "/home/p"),
              fs::path("/home/p/.local/state/zomar-editor/backups"));
    // A relative state directory is ignored as if it were unset, and the home folder is used
    // instead.
    EXPECT_EQ(DefaultBackupFolder("relative", "/home/p"),
              fs::path("/home/p/.local/state/zomar-editor/backups"));
    // With neither folder known the result is an empty path rather than one relative to the
    // working directory.
    EXPECT_EQ(DefaultBackupFolder(nullptr, nullptr), fs::path());
}

} // namespace
