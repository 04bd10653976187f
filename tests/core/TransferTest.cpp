// Load and save against real files: what reaches the disk, and what a refusal leaves alone.

#include "savedata/SaveGuard.h"
#include "savedata/SaveImage.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;

namespace {

// Loads and saves real files in a temporary folder and compares every byte, both of the file and
// of the image's work areas. LoadFresh writes a file and loads it, Snapshot joins the work areas
// so that one comparison shows whether a refused load changed anything, and FaultLayer makes a
// chosen file call fail, run short or coincide with a foreign write. The parameterised classes run
// one test body over a list of refusals or failing calls. Four regions travel between file and
// image, and the fleet region lies inside Block B, so the order of writing matters.
class Transfer : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(AllocWork(image)); }

    Bytes Snapshot() const { return WorkAreas(image); }

    // Reports a failed load with EXPECT, since a function that returns a path cannot use ASSERT;
    // the test then goes on with whatever the image holds.
    std::filesystem::path LoadFresh(const Bytes &content, const std::string &name = "save.001")
    {
        auto path = dir.Write(name, content);
        EXPECT_TRUE(ReadBlocks(image, path.string()));
        return path;
    }

    TempFolder dir;
    SaveImage image;
};

TEST_F(Transfer, LoadThenSaveLeavesEveryByteOfTheFile)
{
    const Bytes original = SaveBuilder(7, 30000).Treasury(123456).bytes();
    const auto path = LoadFresh(original);
    ASSERT_TRUE(WriteBlocks(image, path.string()));
    // The bytes between and behind the regions count too, up to the end at 30000.
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(Transfer, LoadFillsEachWorkAreaFromItsOffset)
{
    const Bytes original = SaveBuilder(3).bytes();
    LoadFresh(original);
    EXPECT_TRUE(std::equal(image.BlockA().begin(), image.BlockA().end(), original.begin()));
    // Block B begins where Block A ends and runs for 14952 bytes to 17195. The fleet, at 17185 to
    // 17190, is therefore loaded twice, once into each area.
    EXPECT_TRUE(std::equal(image.BlockB().begin(), image.BlockB().end(), original.begin() + 2244));
    EXPECT_TRUE(
        std::equal(image.Treasury().begin(), image.Treasury().end(), original.begin() + 19364));
    EXPECT_TRUE(std::equal(image.Fleet().begin(), image.Fleet().end(), original.begin() + 17185));
}

TEST_F(Transfer, FleetAreaWinsOverBlockBWhereTheyOverlap)
{
    const Bytes original = SaveBuilder(4).bytes();
    const auto path = LoadFresh(original);
    // Block B's copy of the fleet says one thing, the fleet area another.
    for (std::size_t b = 0; b < 6; ++b) {
        // File offset 17185 is index 14941 of Block B.
        image.BlockB()[17185 - 2244 + b] = 0xEE;
        image.Fleet()[b] = static_cast<std::uint8_t>(b + 1);
    }
    // Block B has to be written before the fleet; the other way round, the six 0xEE bytes would
    // end up in the file.
    ASSERT_TRUE(WriteBlocks(image, path.string()));
    const Bytes after = ReadFile(path);
    EXPECT_EQ(Bytes(after.begin() + 17185, after.begin() + 17191), (Bytes{1, 2, 3, 4, 5, 6}));
    // An offset is listed only if its byte changed, so this relies on the bytes of seed 4
    // differing from 1 to 6 at these places. Another seed may shorten the list.
    EXPECT_EQ(DiffOffsets(original, after),
              (std::vector<std::size_t>{17185, 17186, 17187, 17188, 17189, 17190}));
}

TEST_F(Transfer, SaveWritesOnlyTheRegionsAndKeepsSizeAndInode)
{
    const Bytes original = SaveBuilder(5, 40000).bytes();
    const auto path = LoadFresh(original);
    struct stat before
    {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    // A different filler for each area shows which of them supplied a byte.
    std::fill(image.BlockA().begin(), image.BlockA().end(), 0x11);
    std::fill(image.BlockB().begin(), image.BlockB().end(), 0x22);
    std::fill(image.Treasury().begin(), image.Treasury().end(), 0x33);
    std::fill(image.Fleet().begin(), image.Fleet().end(), 0x44);
    ASSERT_TRUE(WriteBlocks(image, path.string()));

    const Bytes after = ReadFile(path);
    ASSERT_EQ(after.size(), original.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        std::uint8_t expected = original[i];
        // The fleet range must be tested before Block B's, because it lies within it. Bytes 17196
        // to 19363 and those from 19368 on match no branch and keep their original value.
        if (i < 2244)
            expected = 0x11;
        else if (i >= 17185 && i < 17191)
            expected = 0x44;
        else if (i < 2244 + 14952)
            expected = 0x22;
        else if (i >= 19364 && i < 19368)
            expected = 0x33;
        ASSERT_EQ(after[i], expected) << "offset " << i;
    }
    struct stat now
    {};
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    // The same inode means that the file was written in place, not replaced by a new file under
    // the old name.
    EXPECT_EQ(now.st_ino, before.st_ino);
}

TEST_F(Transfer, SmallestFileThatHoldsTheTreasuryLoads)
{
    // In a file of this size the last treasury byte is also the last byte of the file.
    const Bytes original = SaveBuilder(6, SmallestSave).bytes();
    const auto path = LoadFresh(original);
    ASSERT_TRUE(WriteBlocks(image, path.string()));
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(Transfer, WorkAreasStartZeroed)
{
    EXPECT_EQ(Snapshot(), Bytes(2244 + 14952 + 4 + 6, 0));
}

// Each refusal leaves the work areas and the file name of the previous load.
struct Refusal
{
    // Becomes the test's name, so it must be unique in the list and hold only letters, digits or
    // underscores.
    const char *what;
    // Builds the path inside the running test, because the parameters are set up before any
    // temporary folder exists.
    std::function<std::string(const TempFolder &)> make;
    std::string_view message;
};

class LoadRefusal : public Transfer, public ::testing::WithParamInterface<Refusal>
{};

TEST_P(LoadRefusal, KeepsThePreviousFile)
{
    // Loaded under another name, so that the check of SaveFileName can tell the previous file from
    // the refused one.
    const auto previous = LoadFresh(SaveBuilder(9).bytes(), "save.000");
    const Bytes before = Snapshot();
    const std::string path = GetParam().make(dir);

    const TransferResult result = ReadBlocks(image, path);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, GetParam().message);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(image.SaveFileName, previous.string());
}

// The message shows how far a load came: the missing file and the directory count as failed opens,
// while the others are opened and then turned down as unreadable. The last one, at SmallestSave -
// 1 bytes, marks the lower limit of the size check.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadRefusal,
    ::testing::Values(
        Refusal{"Missing", [](const TempFolder &d) { return (d.path() / "none").string(); },
                texts::OpenFailed},
        Refusal{"Directory", [](const TempFolder &d) { return d.path().string(); },
                texts::OpenFailed},
        Refusal{"Fifo",
                [](const TempFolder &d) {
                    const auto p = d.path() / "fifo";
                    // No writer ever opens this pipe, so a load that waited for one would hang
                    // here; it has to come back with a refusal.
                    mkfifo(p.c_str(), 0600);
                    return p.string();
                },
                texts::ReadFailed},
        Refusal{"CharacterDevice", [](const TempFolder &) { return std::string("/dev/zero"); },
                texts::ReadFailed},
        Refusal{"Empty", [](const TempFolder &d) { return d.Write("e", {}).string(); },
                texts::ReadFailed},
        Refusal{
            "OneByteShort",
            [](const TempFolder &d) { return d.Write("s", Bytes(SmallestSave - 1, 1)).string(); },
            texts::ReadFailed}),
    [](const auto &param) { return std::string(param.param.what); });

TEST_F(Transfer, LoadNeverCreatesAMissingFile)
{
    const auto path = dir.path() / "save.009";
    EXPECT_FALSE(ReadBlocks(image, path.string()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A save must not reach a file that is no longer what was loaded.
TEST_F(Transfer, SaveRefusesAFileThatChangedShape)
{
    const Bytes original = SaveBuilder(10).bytes();
    const auto path = LoadFresh(original);

    // The file can still be opened but is too short for the regions. The size of 100 afterwards
    // shows that the refusal came before any write, which would have made it longer.
    ASSERT_EQ(truncate(path.c_str(), 100), 0);
    EXPECT_EQ(WriteBlocks(image, path.string()).message, texts::WriteFailed);
    EXPECT_EQ(std::filesystem::file_size(path), 100u);

    std::filesystem::remove(path);
    // Saving opens an existing file and never creates one, so a deleted save does not come back.
    EXPECT_EQ(WriteBlocks(image, path.string()).message, texts::OpenFailed);
    EXPECT_FALSE(std::filesystem::exists(path));

    std::filesystem::create_directory(path);
    EXPECT_EQ(WriteBlocks(image, path.string()).message, texts::OpenFailed);
}

// Names a case after the call and its number, so that a failure in the test report shows which
// step was steered.
std::string StepName(const ::testing::TestParamInfo<std::pair<Call, int>> &param)
{
    return CallName(param.param.first) + std::to_string(param.param.second);
}

// Every failing call of the file layer makes the load fail and leaves the image alone.
class SteeredLoad : public Transfer, public ::testing::WithParamInterface<std::pair<Call, int>>
{};

TEST_P(SteeredLoad, FailureLeavesTheImage)
{
    const auto previous = LoadFresh(SaveBuilder(11).bytes(), "save.000");
    const Bytes before = Snapshot();
    const auto path = dir.Write("save.001", SaveBuilder(12).bytes());
    FaultLayer files;
    // Makes the given call fail the given time it is made. With the fourth read, three have
    // already succeeded, so the unchanged snapshot requires that a load touches the image only
    // once everything has been read.
    files.FailAt(GetParam().first, GetParam().second, EIO);
    EXPECT_FALSE(ReadBlocks(image, path.string(), files));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(image.SaveFileName, previous.string());
}

INSTANTIATE_TEST_SUITE_P(Calls, SteeredLoad,
                         ::testing::Values(std::pair{Call::Open, 1}, std::pair{Call::Stat, 1},
                                           std::pair{Call::Seek, 1}, std::pair{Call::Seek, 4},
                                           std::pair{Call::Read, 1}, std::pair{Call::Read, 4}),
                         StepName);

// Every failing call of a save is reported, never confirmed.
class SteeredSave : public Transfer, public ::testing::WithParamInterface<std::pair<Call, int>>
{};

TEST_P(SteeredSave, FailureIsReported)
{
    const auto path = LoadFresh(SaveBuilder(13).bytes());
    FaultLayer files;
    files.FailAt(GetParam().first, GetParam().second, ENOSPC);
    const TransferResult result = WriteBlocks(image, path.string(), files);
    EXPECT_FALSE(result);
    // Only a failed open has its own message; a failure in any later step is reported as a failed
    // write.
    EXPECT_EQ(result.message,
              GetParam().first == Call::Open ? texts::OpenFailed : texts::WriteFailed);
}

// Sync and Close belong in the list because a successful write only hands the bytes to the system;
// an error such as a full disk may not show until then.
INSTANTIATE_TEST_SUITE_P(Calls, SteeredSave,
                         ::testing::Values(std::pair{Call::Open, 1}, std::pair{Call::Stat, 1},
                                           std::pair{Call::Seek, 2}, std::pair{Call::Write, 1},
                                           std::pair{Call::Write, 3}, std::pair{Call::Write, 4},
                                           std::pair{Call::Sync, 1}, std::pair{Call::Close, 1}));

TEST_F(Transfer, AFileWrittenWhileLoadingIsReadAgainOnceThenRefused)
{
    const auto previous = LoadFresh(SaveBuilder(16).bytes(), "save.000");
    const Bytes before = Snapshot();
    Bytes content = SaveBuilder(17).bytes();
    const auto path = dir.Write("save.001", content);
    // Changes content along with the file, so content always equals what is on disk and can be
    // compared with the image afterwards.
    const auto rewrite = [&](std::size_t at) {
        content[at] ^= 0xFF;
        dir.Write("save.001", content);
    };
    {
        // The game saves once after the editor has read Block A: the second reading takes it.
        FaultLayer files;
        // Byte 100 belongs to Block A, which has been read by then, so the first reading holds the
        // old value. Only a fresh reading can deliver the new one.
        files.BeforeCall(Call::Read, 3, [&] { rewrite(100); });
        ASSERT_TRUE(ReadBlocks(image, path.string(), files));
        EXPECT_EQ(image.BlockA()[100], content[100]);
        EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown);
    }
    // Brings the image back to the state in before, with the same seed and the same name, since
    // the load above succeeded and replaced both.
    LoadFresh(SaveBuilder(16).bytes(), "save.000");
    // A game saving during both readings: refused, the image and the name as they were.
    int reads = 0;
    struct EveryReading : FaultLayer
    {
        // Must be set before the first read, because calling an empty std::function throws.
        std::function<void()> onRead;
        ssize_t Read(int fd, void *buffer, std::size_t count) override
        {
            onRead();
            return FaultLayer::Read(fd, buffer, count);
        }
    } files;
    files.onRead = [&] {
        // Each rewrite takes another offset, 202, then 205 and so on. Flipping the same byte twice
        // would restore the old content and could hide the change.
        if (++reads % 3 == 2) // inside each reading, between its whole-file look and the regions
            rewrite(200 + static_cast<std::size_t>(reads));
    };
    EXPECT_EQ(ReadBlocks(image, path.string(), files).message, texts::ReadFailed);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(image.SaveFileName, previous.string());
}

TEST_F(Transfer, ShortAndInterruptedTransfersAreCompleted)
{
    const Bytes original = SaveBuilder(14).bytes();
    const auto path = dir.Write("save.001", original);
    FaultLayer files;
    // With at most 1000 bytes per call, Block B alone needs 15 calls each way, so stopping after
    // one short transfer would show.
    files.LimitChunk(1000);
    files.InterruptEveryOther();
    ASSERT_TRUE(ReadBlocks(image, path.string(), files));
    std::fill(image.BlockB().begin(), image.BlockB().end(), 0x5A);
    ASSERT_TRUE(WriteBlocks(image, path.string(), files));
    const Bytes after = ReadFile(path);
    EXPECT_EQ(after[2244], 0x5A);
    // The last byte of Block B, at 17195, lies behind the fleet, so the tail must be written
    // although the six bytes before 17191 belong to the fleet area.
    EXPECT_EQ(after[2244 + 14951], 0x5A);
    EXPECT_EQ(Bytes(after.begin() + 17185, after.begin() + 17191),
              Bytes(original.begin() + 17185, original.begin() + 17191));
    // One sync covers all four regions, however many pieces they were written in.
    EXPECT_EQ(files.Calls(Call::Sync), 1);
}

TEST(Work, AllocationFailureAtAnyAreaIsReported)
{
    // One round for each of the four work areas: round 3, for example, lets two allocations
    // succeed and refuses the third.
    for (int failing = 1; failing <= 4; ++failing) {
        SaveImage image;
        int calls = 0;
        const bool ok = AllocWork(image, [&](std::size_t size) -> std::uint8_t * {
            return ++calls == failing ? nullptr : AllocateZeroed(size);
        });
        EXPECT_FALSE(ok) << failing;
        EXPECT_EQ(calls, failing) << "allocation stops at the first failure";
        // An image with only some of its areas counts as not allocated.
        EXPECT_FALSE(image.Allocated());
        // Freeing must also work after an allocation that stopped halfway, including round 1,
        // where not a single area was obtained.
        FreeWork(image);
    }
}

TEST(Work, TransfersRefuseAnImageWithoutWorkAreas)
{
    TempFolder dir;
    const auto path = dir.Write("save.001", SaveBuilder(15).bytes());
    SaveImage image;
    // The file itself is valid, so the missing work areas are the only reason to refuse, and the
    // image must not take over the file's name.
    EXPECT_FALSE(ReadBlocks(image, path.string()));
    EXPECT_FALSE(WriteBlocks(image, path.string()));
    EXPECT_TRUE(image.SaveFileName.empty());
}

} // namespace
