// The lexical shortcuts against the plain readings they stand for: each one must give exactly
// what reading the text byte by byte gives.

#include "RegistryText.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using gamefolder::EscapedUnits;
using gamefolder::FindUnescapedEnd;
using gamefolder::HexDataContinues;
using gamefolder::IsHexByteGroups;
using gamefolder::RegistryLines;
using gamefolder::UnescapeRegistryText;
using namespace std::string_literals;

namespace {

// What the loader does with a line of hex data: strtoul() numbers of at most 0xff, each
// followed by blanks, an optional comma and blanks; the data goes on when a backslash follows.
bool ReferenceHexContinues(std::string_view data)
{
    // The characters from tab to carriage return are the ones isspace() accepts besides the space
    // in the C locale.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    // Valid for hex digits only. Setting bit 0x20 turns capitals into small letters, so F and f
    // both give 15.
    const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::size_t pos = 0;
    const auto skipBlanks = [&] {
        while (pos < data.size() && blank(data[pos])) {
            ++pos;
        }
    };
    // A number must start with a digit right here. Leading blanks are not skipped before the first
    // number, so " 01,\" ends the loop at once and does not continue.
    while (pos < data.size() && hex(data[pos])) {
        // The prefix counts only if a digit follows it. In "0x1f" reading goes on at the 1, while
        // "0x," is the number 0 followed by an x, which ends the data.
        if (pos + 2 < data.size() && data[pos] == '0' && (data[pos + 1] | 0x20) == 'x' &&
            hex(data[pos + 2])) {
            pos += 2;
        }
        long number = 0;
        for (; pos < data.size() && hex(data[pos]); ++pos) {
            // Once above 0xff the number stays as it is, so a long run of digits cannot overflow.
            // Leading zeros do no harm: 000ff gives 255.
            number = number > 0xff ? number : number * 16 + value(data[pos]);
        }
        if (number > 0xff) {
            return false;
        }
        skipBlanks();
        // At most one comma is taken. A second one is neither a digit nor a backslash, so
        // "01,,02,\" does not continue.
        if (pos < data.size() && data[pos] == ',') {
            ++pos;
        }
        skipBlanks();
    }
    skipBlanks();
    // What follows the backslash does not matter.
    return pos < data.size() && data[pos] == '\\';
}

// "hh," groups as the wineserver folds them, `count` of them.
std::string Groups(std::size_t count, std::string_view group = "3a,")
{
    // Groups(2) gives "3a,3a,": the last group has its comma too, so a backslash can be added
    // directly.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += group;
    }
    return text;
}

struct HexCase
{
    const char *name;
    std::string data;
    bool continues;
};

class HexDataContinuesTest : public testing::TestWithParam<HexCase>
{};

TEST_P(HexDataContinuesTest, AsTheLoaderReadsIt)
{
    EXPECT_EQ(HexDataContinues(GetParam().data), GetParam().continues);
    // The plain reading is held to the same written answers, because the sweeps below trust it as
    // their measure.
    EXPECT_EQ(ReferenceHexContinues(GetParam().data), GetParam().continues);
}

// The cases with a group count place an oddity behind several regular groups, where a check of
// many bytes at once could miss it. 3a3a and 3a0 are single numbers above 0xff and end the data,
// whereas a blank in place of a comma is allowed.
INSTANTIATE_TEST_SUITE_P(
    Lines, HexDataContinuesTest,
    testing::Values(
        HexCase{"Folded", Groups(25) + "\\", true}, HexCase{"OneGroup", "01,\\", true},
        HexCase{"FiveGroups", Groups(5) + "\\", true},
        HexCase{"SixteenGroups", Groups(16) + "\\", true},
        HexCase{"SeventeenGroups", Groups(17) + "\\", true},
        HexCase{"UpperCase", Groups(30, "FE,") + "\\", true},
        HexCase{"LastLine", Groups(20) + "3a", false}, HexCase{"Empty", "", false},
        HexCase{"OnlyBackslash", "\\", true}, HexCase{"NoCommas", "01 02 03 \\", true},
        HexCase{"BlanksAround", "01 , 02 ,\t\\", true},
        HexCase{"BackslashThenText", "01,02,\\ whatever", true},
        HexCase{"SingleDigits", "1,2,3,\\", true}, HexCase{"LeadingZeros", "000ff,\\", true},
        HexCase{"AboveAByte", "01,100,\\", false}, HexCase{"HugeNumber", "fffffffff,\\", false},
        HexCase{"HexPrefix", "0x1f,\\", true}, HexCase{"HexPrefixWithoutDigit", "0x,\\", false},
        HexCase{"TwoCommas", "01,,02,\\", false}, HexCase{"LeadingBlank", " 01,\\", false},
        HexCase{"Letter", Groups(20) + "zz,\\", false},
        HexCase{"CommaMissingInBlock", Groups(7) + "3a3a," + Groups(9) + "\\", false},
        HexCase{"ThreeDigitsInBlock", Groups(7) + "3a0," + Groups(9) + "\\", false},
        HexCase{"BlankInsteadOfComma", Groups(7) + "3a " + Groups(9) + "\\", true},
        HexCase{"ControlCharacter",
                Groups(10) +
                    "\x13"
                    "a," +
                    Groups(9) + "\\",
                false},
        HexCase{"NonAscii", Groups(10) + "\xc3\xa9," + Groups(9) + "\\", false},
        HexCase{"EscapedNewline", Groups(25) + "\\\\", true}),
    CaseName<HexCase>);

// Every byte of folded lines of many lengths replaced by characters at the edges of the
// ranges the block check tests, against the plain reading.
TEST(HexDataContinuesSweepTest, EveryPositionOfFoldedLines)
{
    // These are the neighbours of the digit and letter ranges, such as / and : around 0 to 9, and
    // bytes that differ from a digit or comma by one bit, such as 0x10 from 0x30. Bytes from 0x80
    // up are negative where char is signed.
    const std::string edges = "/:@G`g,\x10\x1f\x7f\x80\xff+-. \t0aF\\x"s;
    for (std::size_t groups = 0; groups <= 40; ++groups) {
        for (const std::string_view ending : {"\\", "", "3a", "3a\\", "\\junk"}) {
            // Passing data() works because each ending is a whole literal with its terminating
            // NUL; a view of part of a string would add too much.
            const std::string line = Groups(groups, groups % 2 ? "0B," : "e4,") + ending.data();
            ASSERT_EQ(HexDataContinues(line), ReferenceHexContinues(line)) << line;
            for (std::size_t at = 0; at < line.size(); ++at) {
                for (const char edge : edges) {
                    std::string changed = line;
                    changed[at] = edge;
                    ASSERT_EQ(HexDataContinues(changed), ReferenceHexContinues(changed))
                        << changed << " (position " << at << ")";
                }
            }
        }
    }
}

// Stricter than the hex data reading above: exactly two digits and a comma per group, with no
// blanks, prefixes or single digits. An empty text counts as zero groups and is accepted.
bool ReferenceHexByteGroups(std::string_view text)
{
    if (text.size() % 3 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        // In "3a," positions 0 and 1 must be digits and position 2 a comma, and this repeats every
        // three bytes.
        if (i % 3 == 2 ? c != ',' : !hex) {
            return false;
        }
    }
    return true;
}

// Group runs of every length up to several blocks, so that each lane of each block and of
// the overlapping last one is tried with every character at the edges of its ranges, and
// with stretches whose commas are shifted onto another block's lanes.
TEST(IsHexByteGroupsTest, EveryLaneOfEveryBlock)
{
    const std::string digits = "0123456789abcdefABCDEF";
    const std::string edges = "/:@G`g,\x10\x1f\x7f\x80\xff+-. \t\\x0aF"s;
    for (std::size_t groups = 0; groups <= 60; ++groups) {
        std::string text;
        for (std::size_t i = 0; i < groups; ++i) {
            // The steps 7 and 5 share no factor with the 22 digits, so each digit turns up in both
            // places of a group. The text begins "03,78,ed,".
            text += {digits[(i * 7) % digits.size()], digits[(i * 5 + 3) % digits.size()], ','};
        }
        ASSERT_TRUE(IsHexByteGroups(text)) << text;
        // One or two digits too many break the multiple of three, however regular the rest is.
        EXPECT_FALSE(IsHexByteGroups(text + "a")) << text;
        EXPECT_FALSE(IsHexByteGroups(text + "ab")) << text;
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (const char edge : edges) {
                std::string changed = text;
                changed[at] = edge;
                ASSERT_EQ(IsHexByteGroups(changed), ReferenceHexByteGroups(changed))
                    << changed << " (position " << at << ")";
            }
            for (std::size_t shift = 1; shift < 3 && at + shift <= text.size(); ++shift) {
                for (std::size_t length = 1; at + length + shift <= text.size() && length <= 40;
                     ++length) {
                    std::string shifted = text;
                    // The source is the unchanged text, so the overlap does no harm, and the
                    // length stays the same. From "03,78," two bytes moved by one give "00378,",
                    // where the first comma is gone and only the positions tell.
                    shifted.replace(at + shift, length, text, at, length);
                    ASSERT_EQ(IsHexByteGroups(shifted), ReferenceHexByteGroups(shifted)) << shifted;
                }
            }
        }
    }
}

// Stretches of a folded line shifted by one byte (a digit put in, a byte taken out further
// on) put commas where another block's lanes expect them.
TEST(HexDataContinuesSweepTest, ShiftedStretches)
{
    for (std::size_t groups = 5; groups <= 40; ++groups) {
        const std::string line = Groups(groups, "c7,") + "\\";
        for (std::size_t in = 0; in + 1 < line.size(); ++in) {
            // The distance is limited to 40 bytes to keep the number of combinations down. The
            // last position taken out is the final backslash itself.
            for (std::size_t out = in + 1; out < line.size() && out <= in + 40; ++out) {
                std::string shifted = line;
                shifted.insert(in, 1, 'a');
                // The inserted digit has moved everything behind it by one, so out + 1 is the byte
                // that was at out. "c7,c7," with in 0 and out 2 becomes "ac7c7,", of unchanged
                // length.
                shifted.erase(out + 1, 1);
                ASSERT_EQ(HexDataContinues(shifted), ReferenceHexContinues(shifted)) << shifted;
            }
        }
    }
}

TEST(HexDataContinuesSweepTest, RandomLines)
{
    // Commas are repeated to make them more frequent, so that more lines get past their first
    // number.
    const std::string alphabet = "0123456789abcdefABCDEFx, \t\\,,,,zG\xc3";
    std::mt19937 random(1601);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 120);
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        for (std::size_t i = length(random); i > 0; --i) {
            line += alphabet[pick(random)];
        }
        ASSERT_EQ(HexDataContinues(line), ReferenceHexContinues(line)) << line;
    }
}

// Random escaped text built from the pieces whose reading differs most.
std::vector<std::string> EscapedSamples()
{
    // Many pieces are incomplete on purpose and change meaning with what follows: \x4 and B join
    // into one escape, single bytes join into a UTF-8 character, and three backslashes leave the
    // last one to escape the next piece.
    const std::vector<std::string> pieces = {
        "a",     "\\",   "\\\\", "\"",   "\\\"", "]",     "\\]",    "[",       "\\x",  "\\x4",
        "\\x41", "B",    "0",    "7",    "\\1",  "\\101", "\\q",    "\xc3",    "\xa9", "\xe3\x82",
        "\xb2",  "\xf0", "\x9f", "\x98", "\x80", "\xff",  "\\\xc3", "\\xd83d", "x",    "\\\\\\"};
    std::mt19937 random(1797);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(0, 12);
    // Short texts around a bracket after an even or odd number of backslashes, and after escapes
    // that break off early.
    std::vector<std::string> samples = {"", "\\", "]", "\\]", "\\\\]", "\\\\\\]]", "\\x]", "\\7]"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n) {
            text += pieces[pick(random)];
        }
        samples.push_back(text);
    }
    return samples;
}

TEST(FindUnescapedEndTest, EndsWhereDecodingEnds)
{
    std::u16string scratch;
    for (const std::string &text : EscapedSamples()) {
        // Each character ends the text in one round and is an ordinary character in the other.
        for (const char end : {'"', ']'}) {
            // Both give the position behind the end character, or nothing when there is none. The
            // decoded text in scratch is not looked at.
            ASSERT_EQ(FindUnescapedEnd(text, end), UnescapeRegistryText(text, end, scratch))
                << text << " up to " << end;
        }
    }
}

TEST(FindUnescapedEndTest, Examples)
{
    EXPECT_EQ(FindUnescapedEnd("abc]", ']'), 4u);
    // The result counts the end character itself. The bracket behind one backslash is text, so the
    // end is the second bracket; behind two backslashes, as in the next line, the first bracket
    // already ends it.
    EXPECT_EQ(FindUnescapedEnd("a\\]b]", ']'), 5u);
    EXPECT_EQ(FindUnescapedEnd("a\\\\]b]", ']'), 4u);
    EXPECT_EQ(FindUnescapedEnd("a\\\\\\]b", ']'), std::nullopt);
    // A hex escape may have a single digit, and it must not take the bracket with it.
    EXPECT_EQ(FindUnescapedEnd("\\x4]", ']'), 4u);
    EXPECT_EQ(FindUnescapedEnd("no end", ']'), std::nullopt);
}

TEST(EscapedUnitsTest, GivesTheUnitsUnescapingGives)
{
    std::u16string whole;
    for (const std::string &text : EscapedSamples()) {
        // EscapedUnits knows no end character, so text with a bracket of its own would not be
        // comparable. The added bracket must be the one that ends the reading: after an open
        // backslash it would be escaped, and such text is skipped.
        if (text.find(']') != std::string::npos ||
            UnescapeRegistryText(text + "]", ']', whole) != text.size() + 1) {
            continue; // only text that reads whole up to an added end
        }
        EscapedUnits units(text);
        std::u16string oneByOne;
        char16_t unit = 0;
        while (units.Next(unit)) {
            oneByOne += unit;
        }
        // The units are gathered one at a time, so a character outside the basic plane has to come
        // out as two calls, as it takes two places in the whole string.
        ASSERT_EQ(oneByOne, whole) << text;
    }
}

TEST(EscapedUnitsTest, Examples)
{
    const auto read = [](std::string_view text) {
        EscapedUnits units(text);
        std::u16string out;
        char16_t unit = 0;
        while (units.Next(unit)) {
            out += unit;
        }
        return out;
    };
    // The octal escape \134 is a backslash, so it and the escaped one before it give two in a row.
    EXPECT_EQ(read("So\\x66t\\\\\\134x"), u"Soft\\\\x");
    // The literal is split because the compiler would read the a as another digit of \x80. The
    // four bytes become a surrogate pair, hence two units before the a.
    EXPECT_EQ(read("\xf0\x9f\x98\x80"
                   "a"),
              u"\U0001F600a");
    // Escaped surrogates pass through as the units they name.
    EXPECT_EQ(read("\\xd83d\\xde00"), u"\xd83d\xde00");
    EXPECT_EQ(read("ab\\"), u"ab"); // a backslash that ends the text ends the units
}

// Lines as a plain split gives them: LF ends a line, one CR before it goes, a NUL cuts it.
std::vector<std::string> ReferenceLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A line break at the very end does not open another, empty line.
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string_view::npos ? text.size() : end;
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        // The CR goes before the cut at the NUL, and the order shows: in "a\r\0" the last byte is
        // the NUL, so the CR stays and the line is "a\r".
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

// Reads on from wherever the lines stand, so it can follow a Next or a Skip. It uses them up.
std::vector<std::string> AllLines(RegistryLines &lines)
{
    std::vector<std::string> all;
    std::string_view line;
    while (lines.Next(line)) {
        all.emplace_back(line);
    }
    return all;
}

TEST(RegistryLinesTest, SplitsAsTheLoaderDoes)
{
    // The line break is there twice to get many short and empty lines, and the s suffix keeps the
    // NUL and the blank behind it.
    const std::string alphabet = "ab\n\n\r\0 "s;
    std::mt19937 random(1970);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 60);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (std::size_t i = length(random); i > 0; --i) {
            text += alphabet[pick(random)];
        }
        RegistryLines lines(text);
        ASSERT_EQ(AllLines(lines), ReferenceLines(text)) << testing::PrintToString(text);
    }
}

TEST(RegistryLinesTest, SkipKeepsCuttingAtNul)
{
    const std::string text = "one\0x\ntwo\nthr\0ee\r\nfour\0\n"s;
    RegistryLines lines(text);
    std::string_view line;
    ASSERT_TRUE(lines.Next(line));
    EXPECT_EQ(line, "one");
    // The rest is the raw text behind the line just read, with its NUL bytes and CR still in it;
    // cutting happens only when a line is handed out.
    EXPECT_EQ(lines.Rest(), "two\nthr\0ee\r\nfour\0\n"s);
    lines.Skip(4); // past "two\n"
    EXPECT_EQ(AllLines(lines), (std::vector<std::string>{"thr", "four"}));
    RegistryLines fromStart(text);
    // Skipping from the start passes over earlier NUL bytes without reading their lines. The NUL
    // in the last line must still be noticed afterwards.
    fromStart.Skip(text.find("four"));
    EXPECT_EQ(AllLines(fromStart), (std::vector<std::string>{"four"}));
}

} // namespace
