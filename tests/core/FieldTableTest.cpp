// The field table: which field owns which byte, and the little-endian numbers beside it.

#include "savedata/FieldTable.h"
#include "savedata/LittleEndian.h"

#include <gtest/gtest.h>

#include <vector>

using namespace savedata;

namespace {

// Checks which field answers for a byte of a record, that no two fields claim the same one, and
// that numbers are stored low byte first. Each Owner row holds a byte offset counted from the
// start of one record, not of the file, and the label tells the owning field from its neighbours.
struct Owner
{
    RecordKind kind;
    std::size_t byte;
    std::string_view diffLabel; // empty: no field owns the byte
};

TEST(FieldTable, EachByteHasTheOwnerTheRecordLayoutGives)
{
    // Both copies of a field kept twice give the same label. The treasury is one four-byte number,
    // so bytes 0 and 3 are its ends and byte 4 has no owner.
    const std::vector<Owner> cases = {
        {RecordKind::Warlord, BusyoRec::Faction, {}},
        {RecordKind::Warlord, BusyoRec::Combat, "戦闘能力"},
        {RecordKind::Warlord, 16, {}},
        {RecordKind::Warlord, BusyoRec::Cannons, "大筒数"},
        {RecordKind::Stronghold, KyotenRec::Strength, "城強度"},
        {RecordKind::Stronghold, KyotenRec::Strength2, "城強度"},
        {RecordKind::Stronghold, KyotenRec::Garrison2, "城守兵数"},
        {RecordKind::Stronghold, KyotenRec::Food, "兵糧"},
        {RecordKind::Stronghold, KyotenRec::Food2, "兵糧"},
        {RecordKind::Stronghold, 162, {}},
        {RecordKind::Stronghold, 173, {}},
        {RecordKind::Treasury, 0, "資金"},
        {RecordKind::Treasury, 3, "資金"},
        {RecordKind::Treasury, 4, {}},
        {RecordKind::Fleet, 5, "ヒヅメロ　鉄船/大筒"},
        {RecordKind::Fleet, 6, {}},
    };
    for (const Owner &c : cases) {
        SCOPED_TRACE(c.byte);
        const Field *field = FieldAt(c.kind, c.byte);
        if (c.diffLabel.empty()) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        // A missing owner ends the test here, before the pointer is read below.
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->kind, c.kind);
        EXPECT_EQ(field->diffLabel, c.diffLabel);
    }
}

// Two fields on one byte would write each other's value; a byte past the record, a neighbour's.
TEST(FieldTable, NoByteHasTwoOwnersAndEveryFieldFitsItsRecord)
{
    for (const RecordKind kind :
         {RecordKind::Warlord, RecordKind::Stronghold, RecordKind::Treasury, RecordKind::Fleet}) {
        std::vector<int> owners(RecordSize(kind), 0);
        for (const Field &field : FieldsOf(kind)) {
            // The count below looks no further than the record's own bytes, so a field running
            // past the end has to be caught here.
            ASSERT_LE(field.offset + field.size, RecordSize(kind));
            ASSERT_LT(field.copyOffset, RecordSize(kind));
            // Owns is asked about each byte, so both places of a field kept twice are counted.
            for (std::size_t b = 0; b < owners.size(); ++b)
                owners[b] += field.Owns(b) ? 1 : 0;
            EXPECT_LE(field.preset, field.maximum);
        }
        // No owner at all is allowed: byte 16 of a warlord, for one, belongs to no field.
        for (std::size_t b = 0; b < owners.size(); ++b)
            EXPECT_LE(owners[b], 1) << "byte " << b;
    }
}

TEST(FieldTable, OnlyTheStrongholdsStrengthGarrisonAndFoodAreKeptTwice)
{
    std::vector<std::string_view> twice;
    for (const Field &field : Fields)
        if (field.HasCopy())
            twice.push_back(field.diffLabel);
    // The order counts too: the labels come in the order of the Fields table.
    EXPECT_EQ(twice, (std::vector<std::string_view>{"城強度", "城守兵数", "兵糧"}));
    EXPECT_EQ(FieldAt(RecordKind::Stronghold, KyotenRec::Strength)->ShownOffset(),
              KyotenRec::Strength2);
}

TEST(LittleEndian, ReadsAndWritesLeastSignificantByteFirst)
{
    std::vector<std::uint8_t> bytes(8, 0);
    WriteLE32(bytes, 0x80C0FFEEu);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xEE, 0xFF, 0xC0, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(ReadLE32(bytes), 0x80C0FFEEu);
    EXPECT_EQ(ReadLE16(bytes), 0xFFEEu);
    // Bytes 6 and 7 become 34 12, the top of the 64-bit number, while bytes 4 and 5 stay zero.
    WriteLE16(std::span(bytes).subspan(6), 0x1234);
    EXPECT_EQ(ReadLE64(bytes), 0x1234'0000'80C0'FFEEull);
    std::vector<std::uint8_t> appended;
    AppendLittleEndian<std::uint64_t>(appended, 0x0102030405060708ull);
    EXPECT_EQ(appended, (std::vector<std::uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

} // namespace
