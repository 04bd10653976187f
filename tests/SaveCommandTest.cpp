// "書込" as a whole: when it touches the file, and what it reports.

#include "SaveCommand.h"
#include "FaultLayer.h"
#include "Messages.h"
#include "SaveFileBuilder.h"

#include <gtest/gtest.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;

namespace {

// The image has its work areas but no ReadBlocks has run. The zero call count shows that no file
// operation went through the layer, and the last check that the preset did not reach the image
// either.
TEST(SaveCommand, BeforeAnyLoadDoesNothingAtAll)
{
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    FaultLayer files;
    const SaveResult result = SaveCommand(image, TreasuryFleetPreset, files);
    EXPECT_EQ(result.outcome, SaveOutcome::NothingLoaded);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(files.TotalCalls(), 0);
    EXPECT_EQ(ReadTreasuryFleetFields(image), TreasuryFleetFields{});
}

TEST(SaveCommand, WritesTheFieldsAndConfirms)
{
    ScratchDir dir;
    const Bytes original = SaveFileBuilder(31).Treasury(5).bytes();
    const auto path = dir.Write("save.001", original);
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));

    // 70000 is 0x00011170, stored low byte first as 70 11 01 00.
    const SaveResult result = SaveCommand(image, {70000, {1, 2, 3, 4, 5, 6}});
    EXPECT_EQ(result.outcome, SaveOutcome::Written);
    EXPECT_EQ(result.message, msg::Written);
    const Bytes after = ReadFile(path);
    EXPECT_EQ(Bytes(after.begin() + 19364, after.begin() + 19368), (Bytes{0x70, 0x11, 0x01, 0x00}));
    EXPECT_EQ(Bytes(after.begin() + 17185, after.begin() + 17191), (Bytes{1, 2, 3, 4, 5, 6}));
    // Each byte that differs must lie in the four treasury bytes or the six fleet bytes, so a
    // write that disturbs the random filling elsewhere is caught.
    for (std::size_t offset : DiffOffsets(original, after))
        EXPECT_TRUE((offset >= 19364 && offset < 19368) || (offset >= 17185 && offset < 17191))
            << offset;
}

TEST(SaveCommand, FieldsReachTheImageEvenWhenTheWriteFails)
{
    ScratchDir dir;
    const auto path = dir.Write("save.001", SaveFileBuilder(32).bytes());
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    const Bytes before = ReadFile(path);

    FaultLayer files;
    // ReadBlocks above did not use this layer, so the first open it sees belongs to the save.
    files.FailAt(Call::Open, 1, EACCES);
    const TreasuryFleetFields fields{42, {9, 8, 7, 6, 5, 4}};
    const SaveResult result = SaveCommand(image, fields, files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, msg::OpenFailed);
    // The image keeps the new fields after the failure while the file keeps its old bytes.
    EXPECT_EQ(ReadTreasuryFleetFields(image), fields);
    EXPECT_EQ(ReadFile(path), before);
}

// Reads the fields from a file holding -12 and saves them unedited. The test pins the result of
// the round trip, not which of the two calls turns the value into zero.
TEST(SaveCommand, NegativeTreasuryIsWrittenBackAsZero)
{
    ScratchDir dir;
    const auto path = dir.Write("save.001", SaveFileBuilder(33).Treasury(-12).bytes());
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    ASSERT_EQ(SaveCommand(image, ReadTreasuryFleetFields(image)).outcome, SaveOutcome::Written);
    const Bytes after = ReadFile(path);
    // Parentheses matter: Bytes(4, 0) is four zero bytes, while braces would make the two bytes 4
    // and 0.
    EXPECT_EQ(Bytes(after.begin() + 19364, after.begin() + 19368), Bytes(4, 0));
}

} // namespace
