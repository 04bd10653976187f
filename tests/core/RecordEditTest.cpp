// Which bytes each edit field shows and writes, checked against the whole image.

#include "savedata/RecordEdit.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

#include <climits>

using namespace savedata;
using namespace testing_support;

namespace {

// The image flattened in file order of its areas: Block A, Block B, Treasury, Fleet.
class Edits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in set-up makes gtest skip the test body, so no test edits an image
        // whose work areas were not allocated.
        ASSERT_TRUE(AllocWork(image));
        FillImage(image, SaveBuilder(21).bytes());
        // Taken after the fill, so a later diff shows just what the test applied. A test that
        // fills the image again has to take this snapshot again too.
        before = Flat();
    }

    // Returns the bytes by value, so a result kept in a variable stays as it was while the image
    // is edited further.
    Bytes Flat() const { return WorkAreas(image); }

    SaveImage image;
    Bytes before;
};

TEST_F(Edits, BusyoFieldsMapToTheirBytes)
{
    const std::size_t rec = BusyoAt(37); // flat offsets of Block A are file offsets
    ApplyBusyoFields(image, 37, {201, 202, 203, 204});
    const Bytes after = Flat();
    // The diff spans the whole image, so this one check covers both the four bytes written and
    // everything left alone. It needs new values that differ from the filled ones: a byte that
    // already held 201 would be missing from the list.
    EXPECT_EQ(DiffOffsets(before, after),
              (std::vector<std::size_t>{rec + 15, rec + 19, rec + 20, rec + 21}));
    EXPECT_EQ((Bytes{after[rec + 15], after[rec + 19], after[rec + 20], after[rec + 21]}),
              (Bytes{201, 202, 203, 204}));
    EXPECT_EQ(ReadBusyoFields(image, 37), (BusyoFields{201, 202, 203, 204}));
}

// Seven fields cover ten bytes, because fields 0, 1 and 3 are stored twice: 163 and 170, 164 and
// 171, 166 and 172.
TEST_F(Edits, KyotenFieldsWriteBothCopies)
{
    const std::size_t rec = KyotenAt(61); // so are those of Block B
    ApplyKyotenFields(image, 61, {101, 102, 103, 104, 105, 106, 107});
    const Bytes after = Flat();
    // field: bytes written
    const std::vector<std::pair<int, std::vector<std::size_t>>> expected = {
        {101, {163, 170}}, {102, {164, 171}}, {103, {165}}, {104, {166, 172}},
        {105, {167}},      {106, {168}},      {107, {169}},
    };
    std::vector<std::size_t> changed;
    for (const auto &[value, bytes] : expected) {
        for (std::size_t b : bytes) {
            EXPECT_EQ(after[rec + b], value) << "byte " << b;
            changed.push_back(rec + b);
        }
    }
    // binary_search needs a sorted range, and the offsets were collected by field: 163, 170, 164,
    // 171 and so on.
    std::sort(changed.begin(), changed.end());
    // The check runs one way: a changed byte must be an expected one. An expected byte that
    // already held its new value does not show up in the diff, which is why the loop above checks
    // the values themselves.
    for (std::size_t offset : DiffOffsets(before, after))
        EXPECT_TRUE(std::binary_search(changed.begin(), changed.end(), offset)) << offset;
}

TEST_F(Edits, KyotenDialogShowsSecondCopies)
{
    // Offset within Block B, since the test goes through image.BlockB() and not through the
    // flattened bytes.
    const std::size_t rec = KyotenSize * 4;
    // The two copies get different values (10 and 20, 11 and 21, 12 and 22), so the value shown
    // tells which copy was read.
    image.BlockB()[rec + 163] = 10;
    image.BlockB()[rec + 170] = 20;
    image.BlockB()[rec + 164] = 11;
    image.BlockB()[rec + 171] = 21;
    image.BlockB()[rec + 166] = 12;
    image.BlockB()[rec + 172] = 22;
    const KyotenFields shown = ReadKyotenFields(image, 4);
    EXPECT_EQ(shown[0], 20);
    EXPECT_EQ(shown[1], 21);
    EXPECT_EQ(shown[3], 22);
    // OK without changes makes the first copies equal to the second.
    ApplyKyotenFields(image, 4, shown);
    EXPECT_EQ(image.BlockB()[rec + 163], 20);
    EXPECT_EQ(image.BlockB()[rec + 164], 21);
    EXPECT_EQ(image.BlockB()[rec + 166], 22);
}

TEST_F(Edits, PresetsAreTheRecommendedValues)
{
    // Record 0 starts at the beginning of its block, so the offsets below are plain offsets within
    // a record.
    ApplyBusyoFields(image, 0, BusyoPreset);
    EXPECT_EQ(
        (Bytes{image.BlockA()[15], image.BlockA()[19], image.BlockA()[20], image.BlockA()[21]}),
        (Bytes{10, 60, 60, 60}));
    ApplyKyotenFields(image, 0, KyotenPreset);
    const auto b = image.BlockB();
    EXPECT_EQ(
        (Bytes{b[163], b[164], b[165], b[166], b[167], b[168], b[169], b[170], b[171], b[172]}),
        (Bytes{60, 60, 60, 60, 80, 13, 80, 60, 60, 60}));
    ApplyTreasuryFleetFields(image, TreasuryFleetPreset);
    // 900000 is 0x000DBBA0, stored low byte first as A0 BB 0D 00.
    EXPECT_EQ(ReadTreasuryFleetFields(image).Treasury, 900000);
    EXPECT_EQ(Bytes(image.Treasury().begin(), image.Treasury().end()),
              (Bytes{0xA0, 0xBB, 0x0D, 0x00}));
    // Round brackets make six bytes of value 20; braces would make the two bytes 6 and 20.
    EXPECT_EQ(Bytes(image.Fleet().begin(), image.Fleet().end()), Bytes(6, 20));
}

TEST_F(Edits, TreasuryAndFleetMapToTheirAreasOnly)
{
    // The four treasury bytes all differ, so their order in the file shows: 0x01020304 must come
    // out as 4, 3, 2, 1.
    ApplyTreasuryFleetFields(image, {0x01020304, {1, 2, 3, 4, 5, 6}});
    const Bytes after = Flat();
    const std::size_t t = BlockALength + BlockBLength, f = t + TreasuryLength;
    // Comparing counts is enough: the differences from t onwards are among those of the whole
    // image, so one more in Block A or B would make the first count larger.
    EXPECT_EQ(
        DiffOffsets(before, after).size(),
        DiffOffsets(Bytes(before.begin() + t, before.end()), Bytes(after.begin() + t, after.end()))
            .size())
        << "nothing outside the treasury and fleet areas changes";
    EXPECT_EQ(Bytes(after.begin() + t, after.begin() + f), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(Bytes(after.begin() + f, after.end()), (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(Edits, NegativeTreasuryShowsAsZero)
{
    // FF FF FF FF is -1 as a signed 32-bit value. The temporary lives to the end of the statement,
    // so its iterator stays valid during the copy.
    std::copy_n(Bytes{0xFF, 0xFF, 0xFF, 0xFF}.begin(), 4, image.Treasury().begin());
    EXPECT_EQ(ReadTreasuryFleetFields(image).Treasury, 0);
    // 0x7FFFFFFF, the largest positive value, must pass through unchanged.
    std::copy_n(Bytes{0xFF, 0xFF, 0xFF, 0x7F}.begin(), 4, image.Treasury().begin());
    EXPECT_EQ(ReadTreasuryFleetFields(image).Treasury, INT_MAX);
}

TEST(FieldRules, ValuesAreKeptWithinTheFieldAndBytesTakeTheLowBits)
{
    struct Case
    {
        // Wider than int, so that 3000000000 arrives whole and is cut to INT_MAX instead of
        // wrapping to a negative number.
        long long value;
        int max;
        int kept;
    };
    for (const Case c : {Case{-1, 255, 0}, Case{0, 255, 0}, Case{255, 255, 255},
                         Case{256, 255, 255}, Case{LLONG_MIN, 255, 0},
                         Case{3000000000LL, INT_MAX, INT_MAX}, Case{900000, INT_MAX, 900000}})
        EXPECT_EQ(ClampToField(c.value, c.max), c.kept) << c.value;
    // LowByte masks where ClampToField limits: 256 becomes 0 here but 255 there. Hence a field
    // value has to be clamped before it is narrowed to a byte.
    EXPECT_EQ(LowByte(0x1FF), 0xFF);
    EXPECT_EQ(LowByte(256), 0);
}

TEST(FieldRules, OutOfRangeFieldValuesAreClampedBeforeStoring)
{
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    // Narrowing alone would store 300 as 44, -5 as 251 and 256 as 0; clamping first gives 255, 0
    // and 255.
    ApplyBusyoFields(image, 1, {300, -5, 256, 255});
    EXPECT_EQ(ReadBusyoFields(image, 1), (BusyoFields{255, 0, 255, 255}));
    ApplyTreasuryFleetFields(image, {-7, {999, 0, 0, 0, 0, 0}});
    EXPECT_EQ(ReadTreasuryFleetFields(image), (TreasuryFleetFields{0, {255, 0, 0, 0, 0, 0}}));
}

TEST(RecordIndex, OnlyWholeIndexesInRange)
{
    // The second argument is a count, so 101 is the last index accepted and 102 is the first
    // refused.
    EXPECT_EQ(ParseRecordIndex("0", 102), 0u);
    EXPECT_EQ(ParseRecordIndex("101", 102), 101u);
    // The whole text must be decimal digits: signs, spaces, a trailing letter and a hex prefix are
    // refused, as is a number too large for 64 bits.
    for (const char *bad : {"", "102", "-1", "+3", " 3", "3 ", "3a", "0x1", "99999999999999999999"})
        EXPECT_EQ(ParseRecordIndex(bad, 102), std::nullopt) << bad;
}

TEST(RecordNames, DialogsShowTheNameField)
{
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    // Shift JIS: four two-byte characters and six ASCII letters, 14 bytes with no terminator. The
    // name comes back as UTF-8.
    const Bytes busyo = {0x90, 0x44, 0x93, 0x63, 0x90, 0x4D, 0x92,
                         0xB7, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46};
    std::copy(busyo.begin(), busyo.end(), image.BlockA().begin() + BusyoSize * 2);
    image.BlockA()[BusyoSize * 2 + BusyoHouse] = 0x41; // the faction byte is not part of the name
    EXPECT_EQ(BusyoName(image, 2), "織田信長ABCDEF");
    const Bytes kyoten = {0x88, 0xC0, 0x8F, 0xE9, 0x41, 0x42, 0x43, 0x44};
    std::copy(kyoten.begin(), kyoten.end(), image.BlockB().begin() + KyotenSize * 3);
    // The first byte past the name field is set to 'A', which would show as an extra letter if the
    // read ran on.
    image.BlockB()[KyotenSize * 3 + KyotenNameWidth] = 0x41;
    EXPECT_EQ(KyotenName(image, 3), "安城ABCD");
}

// "この勢力の全員に推奨値": each listed record exactly as 推奨値 then OK writes it, the
// strongholds' second copies included; records of other houses and spare slots stay.
TEST_F(Edits, HousePresetGivesEveryListedRecordThePreset)
{
    SaveBuilder file(22);
    // Warlord 41 belongs to house 8 and must be passed over; 3 and 40 give the count of 2 expected
    // below.
    file.Busyo(3, 9).Busyo(40, 9).Busyo(41, 8).Kyoten(0, 9).Kyoten(61, 9).Kyoten(62, 9);
    FillImage(image, file.bytes());
    before = Flat();
    EXPECT_EQ(ApplyHousePreset(image, RecordKind::Warlord, 9), 2u);
    EXPECT_EQ(ApplyHousePreset(image, RecordKind::Stronghold, 9), 2u); // slot 62 is none
    Bytes expected = before;
    for (std::size_t index : {3, 40})
        for (const auto &[at, value] :
             {std::pair{15, 10}, std::pair{19, 60}, std::pair{20, 60}, std::pair{21, 60}})
            expected[BusyoAt(index) + at] = static_cast<std::uint8_t>(value);
    const Bytes kyoten = {60, 60, 60, 60, 80, 13, 80, 60, 60, 60}; // bytes 163..172
    // One run of ten bytes covers the seven first values and the three second copies behind them.
    for (std::size_t index : {0, 61})
        std::copy(kyoten.begin(), kyoten.end(),
                  expected.begin() + static_cast<long>(KyotenAt(index) + KyotenValuesAt));
    EXPECT_EQ(Flat(), expected);
}

// A committed main-page field writes its own bytes only: a fleet field leaves a negative
// treasury as it is, the treasury field its four bytes.
TEST_F(Edits, OneMainPageFieldWritesItsOwnBytes)
{
    // Reading the fields shows -5 as 0, so writing back the full set for a fleet edit would turn
    // the stored -5 into 0.
    FillImage(image, SaveBuilder(23).Treasury(-5).Fleet({1, 2, 3, 4, 5, 6}).bytes());
    before = Flat();
    const std::size_t treasury = BlockALength + BlockBLength, fleet = treasury + TreasuryLength;
    // Index 0 is the treasury and the fleet values follow, so index 4 is the fourth fleet byte,
    // fleet + 3.
    ApplyTreasuryFleetField(image, 4, 300);
    EXPECT_EQ(DiffOffsets(before, Flat()), (std::vector<std::size_t>{fleet + 3}));
    EXPECT_EQ(Flat()[fleet + 3], 255); // the field keeps 0..255
    ApplyTreasuryFleetField(image, 0, 70000);
    const Bytes after = Flat();
    EXPECT_EQ((Bytes(after.begin() + static_cast<long>(treasury),
                     after.begin() + static_cast<long>(fleet))),
              TreasuryBytes(70000));
}

} // namespace
