// Names are Windows code page 932, in fields that end at a NUL or fill their width.

#include "savedata/Cp932.h"

#include <gtest/gtest.h>

#include <vector>

using savedata::DecodeName;

namespace {

struct NameCase
{
    const char *what;
    std::vector<std::uint8_t> field;
    std::string expected;
    bool text = true; // what the look-like-a-save check counts as a name
};

class Names : public ::testing::TestWithParam<NameCase>
{};

TEST_P(Names, Decode)
{
    EXPECT_EQ(DecodeName(GetParam().field), GetParam().expected);
    EXPECT_EQ(savedata::IsNameText(GetParam().field), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, Names,
    ::testing::Values(
        NameCase{"Kanji", {0x90, 0x44, 0x93, 0x63, 0x00, 0x41}, "織田"},
        NameCase{"NecRow13", {0x87, 0x40}, "①"}, NameCase{"IbmExtension", {0xFB, 0xFC}, "髙"},
        NameCase{"WaveDashIsFullWidthTilde", {0x81, 0x60}, "\uFF5E"},
        NameCase{"HalfWidthKatakana", {0xB1, 0xA5}, "ｱ･"},
        NameCase{"AsciiBackslashAndTilde", {0x5C, 0x7E}, "\\~"},
        NameCase{"NulFirstIsEmpty", {0x00, 0x90, 0x44}, ""},
        NameCase{
            "FullWidthWithoutNul",
            {0x90, 0x44, 0x93, 0x63, 0x90, 0x4D, 0x92, 0xB7, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46},
            "織田信長ABCDEF"},
        NameCase{"LoneLeadByteAtTheEnd", {0x41, 0x8B}, "A\uFFFD", false},
        NameCase{"InvalidByteDoesNotHideTheRest", {0x80, 0x90, 0x44}, "\uFFFD織", false},
        NameCase{"ControlCharacterIsNoName", {0x41, 0x0A, 0x42}, "A\nB", false},
        NameCase{"BadTrailByte", {0x8B, 0x20, 0x41}, "\uFFFD A", false}),
    [](const auto &param) { return std::string(param.param.what); });

TEST(NamesField, NeverReadsPastItsField)
{
    // The lead byte at the field's end must not pair with the byte after the field.
    const std::vector<std::uint8_t> record = {0x41, 0x8B, 0x9F};
    EXPECT_EQ(DecodeName(std::span(record).first(2)), "A\uFFFD");
}

TEST(NamesField, NothingCarriesOverBetweenNames)
{
    const std::vector<std::uint8_t> cut = {0x8B};
    const std::vector<std::uint8_t> next = {0x41, 0x42}; // 8B 41 would be one kanji
    EXPECT_EQ(DecodeName(cut), "\uFFFD");
    EXPECT_EQ(DecodeName(next), "AB");
}

} // namespace
