// The roster rows of a house, built from an image in memory.

#include "savedata/Roster.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

using namespace savedata;
using namespace testing_support;

namespace {

// Builds a save in memory, fills an image from it and compares the rows the roster makes of it,
// with no file on disk involved. SaveBuilder lays out the bytes, ImageOf turns them into a filled
// image, and BusyoRows or KyotenRows picks the records of one faction code. Where only the choice
// and order of records matter, Indexes cuts each row down to its first column; the last two tests
// compare a whole row.
SaveImage ImageOf(const Bytes &file)
{
    SaveImage image;
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(AllocWork(image));
    FillImage(image, file);
    return image;
}

std::vector<std::string> Indexes(const std::vector<RosterRow> &rows)
{
    std::vector<std::string> out;
    for (const auto &row : rows)
        out.push_back(row.at(0));
    return out;
}

TEST(Roster, ListsTheHouseInRecordOrder)
{
    SaveBuilder file;
    file.Busyo(40, 7).Busyo(3, 7).Busyo(101, 7).Busyo(4, 8);
    file.Kyoten(61, 7).Kyoten(0, 7).Kyoten(5, 9);
    const SaveImage image = ImageOf(file.bytes());
    // The records went in as 40, 3, 101 and must come out by record number; sorted as text, "101"
    // would stand before "3".
    EXPECT_EQ(Indexes(BusyoRows(image, 7)), (std::vector<std::string>{"3", "40", "101"}));
    EXPECT_EQ(Indexes(KyotenRows(image, 7)), (std::vector<std::string>{"0", "61"}));
    EXPECT_EQ(Indexes(BusyoRows(image, 8)), (std::vector<std::string>{"4"}));
    EXPECT_TRUE(KyotenRows(image, 1).empty());
}

TEST(Roster, NothingSelectedListsFactionZero)
{
    SaveBuilder file;
    file.Busyo(10, 0).Kyoten(20, 0);
    const SaveImage image = ImageOf(file.bytes());
    EXPECT_EQ(FactionCodeFromIndex(-1), 0);
    EXPECT_EQ(Indexes(BusyoRows(image, FactionCodeFromIndex(-1))),
              (std::vector<std::string>{"10"}));
    EXPECT_EQ(Indexes(KyotenRows(image, 0)), (std::vector<std::string>{"20"}));
}

TEST(Roster, CodesAboveTheHousesAndSpareSlotsAreNeverListed)
{
    SaveBuilder file;
    file.Busyo(1, 23).Kyoten(2, 23);
    // Slots 62..83 of Block B are not strongholds, whatever their byte 161 says.
    for (std::size_t slot = 62; slot < 83; ++slot)
        file.Kyoten(slot, 7);
    const SaveImage image = ImageOf(file.bytes());
    for (int index = 0; index < 22; ++index) {
        const FactionCode code = FactionCodeFromIndex(index);
        EXPECT_TRUE(BusyoRows(image, code).empty()) << int(code);
        EXPECT_TRUE(KyotenRows(image, code).empty()) << int(code);
    }
}

TEST(Roster, BusyoRowScalesToUnits)
{
    SaveBuilder file;
    const Bytes name = {0x90, 0x44, 0x93, 0x63, 0x90, 0x4D, 0x92,
                        0xB7, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    file.Busyo(5, 7, name).At(BusyoAt(5) + 15, {0}).At(BusyoAt(5) + 19, {255, 1, 255});
    const auto rows = BusyoRows(ImageOf(file.bytes()), 7);
    ASSERT_EQ(rows.size(), 1u);
    // The bytes 255, 1 and 255 are shown times 100, 100 and 10; the zero byte at 15 stays 0.
    EXPECT_EQ(rows[0], (RosterRow{"5", "織田信長ABCDEF", "0", "25500", "100", "2550"}));
    EXPECT_EQ(rows[0].size(), BusyoColumns.size());
}

TEST(Roster, KyotenRowScalesToUnitsAndShowsFirstCopies)
{
    SaveBuilder file;
    const std::size_t at = KyotenAt(9);
    // The name begins with a zero byte, so the row shows an empty name and the 0x41 behind it does
    // not appear.
    file.Kyoten(9, 7, {0x00, 0x41});
    // Shown times 1, 100, 100, 1, 1, 1000 and 1000. These seven bytes end at 169, so the second
    // copies follow directly.
    file.At(at + 163, {1, 2, 3, 4, 5, 255, 255});
    file.At(at + 170, {90, 91, 92}); // second copies are the dialog's, not the roster's
    const auto rows = KyotenRows(ImageOf(file.bytes()), 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (RosterRow{"9", "", "1", "200", "300", "4", "5", "255000", "255000"}));
    EXPECT_EQ(rows[0].size(), KyotenColumns.size());
}

} // namespace
