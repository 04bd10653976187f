// The roster rows of a house, built from an image in memory.

#include "Roster.h"
#include "SaveBuilder.h"

#include <gtest/gtest.h>

using namespace savedata;
using namespace testing_support;

namespace {

SaveImage ImageOf(const Bytes &file)
{
    SaveImage image;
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
    file.Warlord(40, 7).Warlord(3, 7).Warlord(101, 7).Warlord(4, 8);
    file.Stronghold(61, 7).Stronghold(0, 7).Stronghold(5, 9);
    const SaveImage image = ImageOf(file.bytes());
    EXPECT_EQ(Indexes(BusyoRows(image, 7)), (std::vector<std::string>{"3", "40", "101"}));
    EXPECT_EQ(Indexes(KyotenRows(image, 7)), (std::vector<std::string>{"0", "61"}));
    EXPECT_EQ(Indexes(BusyoRows(image, 8)), (std::vector<std::string>{"4"}));
    EXPECT_TRUE(KyotenRows(image, 1).empty());
}

TEST(Roster, NothingSelectedListsFactionZero)
{
    SaveBuilder file;
    file.Warlord(10, 0).Stronghold(20, 0);
    const SaveImage image = ImageOf(file.bytes());
    EXPECT_EQ(FactionCodeFromIndex(-1), 0);
    EXPECT_EQ(Indexes(BusyoRows(image, FactionCodeFromIndex(-1))),
              (std::vector<std::string>{"10"}));
    EXPECT_EQ(Indexes(KyotenRows(image, 0)), (std::vector<std::string>{"20"}));
}

TEST(Roster, CodesAboveTheHousesAndSpareSlotsAreNeverListed)
{
    SaveBuilder file;
    file.Warlord(1, 23).Stronghold(2, 23);
    // Slots 62..83 of Block B are not strongholds, whatever their byte 161 says.
    for (std::size_t slot = 62; slot < 83; ++slot)
        file.Stronghold(slot, 7);
    const SaveImage image = ImageOf(file.bytes());
    for (int index = 0; index < 22; ++index) {
        const FactionCode code = FactionCodeFromIndex(index);
        EXPECT_TRUE(BusyoRows(image, code).empty()) << int(code);
        EXPECT_TRUE(KyotenRows(image, code).empty()) << int(code);
    }
}

TEST(Roster, WarlordRowScalesToUnits)
{
    SaveBuilder file;
    const Bytes name = {0x90, 0x44, 0x93, 0x63, 0x90, 0x4D, 0x92,
                        0xB7, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    file.Warlord(5, 7, name).At(WarlordAt(5) + 15, {0}).At(WarlordAt(5) + 19, {255, 1, 255});
    const auto rows = BusyoRows(ImageOf(file.bytes()), 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (RosterRow{"5", "織田信長ABCDEF", "0", "25500", "100", "2550"}));
    EXPECT_EQ(rows[0].size(), BusyoColumns.size());
}

TEST(Roster, StrongholdRowScalesToUnitsAndShowsFirstCopies)
{
    SaveBuilder file;
    const std::size_t at = StrongholdAt(9);
    file.Stronghold(9, 7, {0x00, 0x41});
    file.At(at + 163, {1, 2, 3, 4, 5, 255, 255});
    file.At(at + 170, {90, 91, 92}); // second copies are the dialog's, not the roster's
    const auto rows = KyotenRows(ImageOf(file.bytes()), 7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (RosterRow{"9", "", "1", "200", "300", "4", "5", "255000", "255000"}));
    EXPECT_EQ(rows[0].size(), KyotenColumns.size());
}

} // namespace
