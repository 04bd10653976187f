// "書込" as a whole: when it touches the file, and what it reports.

#include "savedata/SaveCommand.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;

namespace {

// AllocWork gives the image its memory but no file. The zero call count shows that NothingLoaded
// is decided before the file layer is asked for anything, and the default fields show that the
// preset passed in was not stored.
TEST(SaveCommand, BeforeAnyLoadDoesNothingAtAll)
{
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    FaultLayer files;
    const WriteResult result = SaveCommand(image, TreasuryFleetPreset, files);
    EXPECT_EQ(result.outcome, SaveOutcome::NothingLoaded);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(files.TotalCalls(), 0);
    EXPECT_EQ(ReadTreasuryFleetFields(image), TreasuryFleetFields{});
}

TEST(SaveCommand, WritesTheFieldsAndConfirms)
{
    TempFolder dir;
    const Bytes original = SaveBuilder(31).Treasury(5).bytes();
    const auto path = dir.Write("save.001", original);
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));

    // 70000 is 0x00011170, so the file must hold 70 11 01 00, low byte first. The value needs a
    // third byte, so a write of only two would show.
    const WriteResult result = SaveCommand(image, {70000, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(result.outcome, SaveOutcome::Written);
    EXPECT_EQ(result.message, texts::Written);
    const Bytes after = ReadFile(path);
    const auto treasury = after.begin() + TreasuryAt, fleet = after.begin() + FleetAt;
    EXPECT_EQ(Bytes(treasury, treasury + TreasuryLength), (Bytes{0x70, 0x11, 0x01, 0x00}));
    EXPECT_EQ(Bytes(fleet, fleet + FleetLength), (Bytes{1, 2, 3, 4, 5, 6}));
    // Bytes outside the two fields must come through the load and the write unchanged, so a
    // difference anywhere else fails with its offset.
    for (std::size_t offset : DiffOffsets(original, after))
        EXPECT_TRUE((offset >= TreasuryAt && offset < SmallestSave) ||
                    (offset >= FleetAt && offset < FleetAt + FleetLength))
            << offset;
}

TEST(SaveCommand, FieldsReachTheImageEvenWhenTheWriteFails)
{
    TempFolder dir;
    const auto path = dir.Write("save.001", SaveBuilder(32).bytes());
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    const Bytes before = ReadFile(path);

    FaultLayer files;
    files.FailAt(Call::Open, 1, EACCES);
    const TreasuryFleetFields fields{42, {9, 8, 7, 6, 5, 4}};
    const WriteResult result = SaveCommand(image, fields, files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, texts::OpenFailed);
    // The image keeps the new fields although nothing reached the disk, and the file is still what
    // it was, byte for byte.
    EXPECT_EQ(ReadTreasuryFleetFields(image), fields);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(SaveCommand, NegativeTreasuryIsWrittenBackAsZero)
{
    TempFolder dir;
    const auto path = dir.Write("save.001", SaveBuilder(33).Treasury(-12).bytes());
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    // The fields go back just as they were read, with no edit in between. A stored -12 must still
    // come out as four zero bytes.
    ASSERT_EQ(SaveCommand(image, ReadTreasuryFleetFields(image)).outcome, SaveOutcome::Written);
    const Bytes after = ReadFile(path);
    EXPECT_EQ(Bytes(after.begin() + TreasuryAt, after.begin() + SmallestSave), Bytes(4, 0));
}

} // namespace
