// Registry text in the format the wineserver writes (and a few hand edits it accepts).

#include "gamefolder/WineRegistry.h"

#include "tests/gamefolder/StringValue.h"

#include "tests/gamefolder/CaseName.h"
#include "tests/support/RegistryText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using gamefolder::LookUpValue;
using gamefolder::RegistryArch;
using gamefolder::ValueState;
using testing_support::reg::MachineFile;
using namespace std::string_literals;

namespace {

// As written by `reg add` into a new prefix, then `wineserver -w`.
const std::string WrittenByWine = MachineFile(R"REG(
[Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TESTGAME.EXE] 1797731820
#time=1dd902566cc7ac2
@="C:\\Program Files\\Test\\TESTGAME.EXE"
"Bin"=hex:01,02,ff
"Exp"=str(2):"%ProgramFiles%\\Test"
"Multi"=str(7):"one\0two\0"
"Num"=dword:0000012c
"Path"="C:\\Program Files\\Test \"Game\"\\\x30b2\x30fc\x30e0A1"

[Software\\TechFacts\\\x540d\x524d\[x\]] 1797731820
#time=1dd902566cc7ac2
"Na\"me"="tab\tend"
"a"="\x00e91"
"b"="\xe9g"
"c"="\xd83d\xde00x"
"d"="C:\\Games\\"
"h"=hex(b):05,00,00,00,00,00,00,00
)REG");

// Edited by hand; the loader reads all of it.
const std::string EditedByHand = MachineFile(R"REG(
[Software\\TechFacts\\Parse]
"x1"="\x41B"
"x5"="\x30b21"
"raw"="ゲームA"
"esc"="\q\[\]"
"nox"="\xg"
"oct"="\101\1012\60"
"ctl"="\a\b\e\f\n\r\t\v"
"lone"="\xd83dx"
"swapped"="\xde00\xd83d"
"nul"="C:\\A\0B"
"badutf8"="a)REG"
                                             "\xff"
                                             R"REG(b"
"plain"=str:"plain"
"h1"=hex(1):41,00
"h2"=hex(2):41,00,00,00
"empty"=""
"Dup"="first"
"Keep"="kept"
"Later"="old"
"Broken"="whole"

[software\\techfacts\\PARSE]
"dup"="second"
"LATER"=dword:00000001
"broken"="cut off

[Software\\Casing\\\x00c4\x0416\xff3a]
"Name"="folded"
)REG");

struct TextCase
{
    const char *name;
    const std::string *file;
    const char *key;
    const char *value;
    std::optional<std::string> expected;
};

class ReadStringValueTest : public testing::TestWithParam<TextCase>
{};

TEST_P(ReadStringValueTest, ReadsAsTheLoaderDoes)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(ReadStringValue(*c.file, c.key, c.value), c.expected);
}

const char *const TestGame =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TESTGAME.EXE";
const char *const Facts = "Software\\TechFacts\\名前[x]";
const char *const Parse = "Software\\TechFacts\\Parse";

INSTANTIATE_TEST_SUITE_P(
    Samples, ReadStringValueTest,
    testing::Values(
        TextCase{"Path", &WrittenByWine, TestGame, "Path",
                 "C:\\Program Files\\Test \"Game\"\\ゲームA1"},
        TextCase{"DefaultValue", &WrittenByWine, TestGame, "",
                 "C:\\Program Files\\Test\\TESTGAME.EXE"},
        TextCase{"ExpandLeftUnexpanded", &WrittenByWine, TestGame, "Exp", "%ProgramFiles%\\Test"},
        TextCase{"MultiIsNotText", &WrittenByWine, TestGame, "Multi", std::nullopt},
        TextCase{"DwordIsNotText", &WrittenByWine, TestGame, "Num", std::nullopt},
        TextCase{"BinaryIsNotText", &WrittenByWine, TestGame, "Bin", std::nullopt},
        TextCase{"QwordIsNotText", &WrittenByWine, Facts, "h", std::nullopt},
        TextCase{"KeyAndValueCaseIgnored", &WrittenByWine,
                 "software\\MICROSOFT\\windows\\currentversion\\app paths\\testgame.exe", "PATH",
                 "C:\\Program Files\\Test \"Game\"\\ゲームA1"},
        TextCase{"EscapedKeyName", &WrittenByWine, Facts, "Na\"me", "tab\tend"},
        TextCase{"FourDigitHexBeforeDigit", &WrittenByWine, Facts, "a", "é1"},
        TextCase{"ShortHexBeforeLetter", &WrittenByWine, Facts, "b", "ég"},
        TextCase{"SurrogatePair", &WrittenByWine, Facts, "c", "😀x"},
        TextCase{"TrailingBackslash", &WrittenByWine, Facts, "d", "C:\\Games\\"},
        TextCase{"HexTakesFourDigitsGreedily", &EditedByHand, Parse, "x1", "Л"},
        TextCase{"HexStopsAfterFourDigits", &EditedByHand, Parse, "x5", "ゲ1"},
        TextCase{"RawUtf8", &EditedByHand, Parse, "raw", "ゲームA"},
        TextCase{"UnknownEscapesAreLiteral", &EditedByHand, Parse, "esc", "q[]"},
        TextCase{"HexWithoutDigits", &EditedByHand, Parse, "nox", "xg"},
        TextCase{"OctalUpToThreeDigits", &EditedByHand, Parse, "oct", "AA20"},
        TextCase{"ControlEscapes", &EditedByHand, Parse, "ctl", "\a\b\x1b\f\n\r\t\v"},
        TextCase{"LoneHighSurrogate", &EditedByHand, Parse, "lone", "\uFFFDx"},
        TextCase{"SwappedSurrogates", &EditedByHand, Parse, "swapped", "\uFFFD\uFFFD"},
        TextCase{"EndsAtNul", &EditedByHand, Parse, "nul", "C:\\A"},
        TextCase{"InvalidUtf8Replaced", &EditedByHand, Parse, "badutf8", "a\uFFFDb"},
        TextCase{"StrTag", &EditedByHand, Parse, "plain", "plain"},
        TextCase{"HexStringTypesAreNotText", &EditedByHand, Parse, "h1", std::nullopt},
        TextCase{"HexExpandTypeIsNotText", &EditedByHand, Parse, "h2", std::nullopt},
        TextCase{"EmptyText", &EditedByHand, Parse, "empty", ""},
        TextCase{"DuplicateSpellingKeepsLaterData", &EditedByHand, Parse, "Dup", "second"},
        TextCase{"SpellingsOfOneKeyMerge", &EditedByHand, Parse, "Keep", "kept"},
        TextCase{"LaterTypeReplacesText", &EditedByHand, Parse, "Later", std::nullopt},
        TextCase{"LaterCutOffDataReplacesText", &EditedByHand, Parse, "Broken", std::nullopt},
        TextCase{"NonAsciiCaseFolding", &EditedByHand, "SOFTWARE\\casing\\äжｚ", "name", "folded"},
        TextCase{"MissingValue", &WrittenByWine, TestGame, "Nope", std::nullopt},
        TextCase{"ValueNamePrefixIsNoMatch", &WrittenByWine, TestGame, "Pat", std::nullopt},
        TextCase{"MissingKey", &WrittenByWine, "Software\\Nope", "Path", std::nullopt},
        TextCase{"KeyPrefixIsNoMatch", &WrittenByWine,
                 "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TESTGAME", "Path",
                 std::nullopt}),
    CaseName<TextCase>);

struct StateCase
{
    const char *name;
    std::string file;
    ValueState expected;
};

class LookUpStateTest : public testing::TestWithParam<StateCase>
{};

TEST_P(LookUpStateTest, TellsWhatIsThere)
{
    EXPECT_EQ(LookUpValue(GetParam().file, "Software\\Game", "Path").state, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LookUpStateTest,
    testing::Values(
        StateCase{"Text", MachineFile("[Software\\\\Game]\n\"Path\"=\"C:\\\\G\"\n"),
                  ValueState::Text},
        StateCase{"CrLf", MachineFile("[Software\\\\Game]\r\n\"Path\"=\"C:\\\\G\"\r\n"),
                  ValueState::Text},
        StateCase{"OtherType", MachineFile("[Software\\\\Game]\n\"Path\"=dword:00000001\n"),
                  ValueState::NotText},
        StateCase{"UnknownTag", MachineFile("[Software\\\\Game]\n\"Path\"=str(1):\"x\"\n"),
                  ValueState::NotText},
        StateCase{"CutOffString", MachineFile("[Software\\\\Game]\n\"Path\"=\"C:\\\\Gam"),
                  ValueState::NotText},
        StateCase{"CutOffAfterBackslash", MachineFile("[Software\\\\Game]\n\"Path\"=\"C:\\"),
                  ValueState::NotText},
        StateCase{"RawNulCutsTheLine", MachineFile("[Software\\\\Game]\n\"Path\"=\"C:\0\"\n"s),
                  ValueState::NotText},
        StateCase{"CutOffName", MachineFile("[Software\\\\Game]\n\"Pa"), ValueState::NoValue},
        StateCase{"NoEqualsSign", MachineFile("[Software\\\\Game]\n\"Path\" \"x\"\n"),
                  ValueState::NoValue},
        // A link key has no values of its own but SymbolicLinkValue.
        StateCase{"LinkKey",
                  MachineFile("[Software\\\\Game] 1\n#time=1\n#link\n"
                              "\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n"),
                  ValueState::NoValue},
        StateCase{"KeyOnlyThroughSubkey",
                  MachineFile("[Software\\\\Game\\\\Sub]\n\"Path\"=\"x\"\n"), ValueState::NoValue},
        StateCase{"SiblingWithLongerName", MachineFile("[Software\\\\Game2]\n\"Path\"=\"x\"\n"),
                  ValueState::NoKey},
        StateCase{"RepeatedSeparators", MachineFile("[Software\\\\\\\\Game\\\\]\n\"Path\"=\"x\"\n"),
                  ValueState::Text},
        StateCase{"HexEscapedSeparator", MachineFile("[Software\\x5cGame]\n\"Path\"=\"x\"\n"),
                  ValueState::Text},
        StateCase{"LeadingSeparatorRefused",
                  MachineFile("[\\\\Software\\\\Game]\n\"Path\"=\"x\"\n"), ValueState::NoKey},
        StateCase{"CutOffKeyLine", MachineFile("[Software\\\\Game"), ValueState::NoKey},
        StateCase{"ValuesBeforeAnyKeyDropped", MachineFile("\"Path\"=\"x\"\n[Software\\\\Game]\n"),
                  ValueState::NoValue},
        // The loader drops the values after a key line it cannot read; they must not land in
        // the key before it.
        StateCase{"ValuesAfterBrokenKeyDropped",
                  MachineFile("[Software\\\\Game]\n@=\"x\"\n[Software\\\\Other\n\"Path\"=\"x\"\n"),
                  ValueState::NoValue},
        StateCase{"CommentsOptionsBlanks",
                  MachineFile("; note\n[Software\\\\Game] 1797731820\n  ; indented\n#time=1\n"
                              "#class=\"c\"\n\t \"Path\" \t= \t\"x\"\njunk line\n"),
                  ValueState::Text},
        StateCase{"WrongVersion", "WINE REGISTRY Version 1\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                  ValueState::BadFile},
        StateCase{"ByteOrderMark",
                  "\xEF\xBB\xBFWINE REGISTRY Version 2\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                  ValueState::BadFile},
        StateCase{"HeaderWithTrailingBlank",
                  "WINE REGISTRY Version 2 \n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                  ValueState::BadFile},
        StateCase{"HeaderOnly", "WINE REGISTRY Version 2", ValueState::NoKey},
        StateCase{"Empty", "", ValueState::BadFile},
        StateCase{"BinaryJunk",
                  "\x7f"
                  "ELF\0\0\x01"s,
                  ValueState::BadFile}),
    CaseName<StateCase>);

// Long hex data goes on over lines ending in a backslash. The loader takes the line after one
// as more data whatever it holds, so a key line there is swallowed.
TEST(HexContinuationTest, FollowingLinesBelongToTheValue)
{
    const std::string file = MachineFile(R"REG(
[Software\\Cont]
"Big"=hex:01,02,03,\
  04,05,\
  06
"After"="yes"
"Swallow"=hex:01,\
[Software\\Elsewhere]
"Where"="still in Cont"
[Software\\Other]
"Wide"=hex(2):25,00,\
  "Not"="a value"
)REG");
    EXPECT_EQ(ReadStringValue(file, "Software\\Cont", "After"), "yes");
    EXPECT_EQ(ReadStringValue(file, "Software\\Cont", "Where"), "still in Cont");
    EXPECT_EQ(LookUpValue(file, "Software\\Elsewhere", "Where").state, ValueState::NoKey);
    EXPECT_EQ(LookUpValue(file, "Software\\Other", "Not").state, ValueState::NoValue);
}

TEST(RegistryArchTest, ReadsTheArchitectureLine)
{
    const std::string key = "[Software\\\\Game]\n\"Path\"=\"x\"\n";
    EXPECT_EQ(LookUpValue(MachineFile(key, "#arch=win64"), "Software\\Game", "Path").arch,
              RegistryArch::Win64);
    EXPECT_EQ(LookUpValue(MachineFile(key, "#arch=win32"), "Software\\Game", "Path").arch,
              RegistryArch::Win32);
    EXPECT_EQ(LookUpValue(MachineFile(key, ""), "Software\\Game", "Path").arch,
              RegistryArch::Unknown);
    // Inside a key "#arch" is a key option and means nothing.
    const auto inKey =
        LookUpValue(MachineFile("[Software\\\\Game]\n#arch=win64\n\"Path\"=\"x\"\n", ""),
                    "Software\\Game", "Path");
    EXPECT_EQ(inKey.arch, RegistryArch::Unknown);
    EXPECT_EQ(inKey.state, ValueState::Text);
}

TEST(RegistryArchTest, UnknownOrConflictingArchitectureStopsTheLoader)
{
    const std::string key = "[Software\\\\Game]\n\"Path\"=\"x\"\n";
    EXPECT_EQ(LookUpValue(MachineFile(key, "#arch=win99"), "Software\\Game", "Path").state,
              ValueState::NoKey);
    const auto conflict =
        LookUpValue(MachineFile(key, "#arch=win32\n#arch=win64"), "Software\\Game", "Path");
    EXPECT_EQ(conflict.arch, RegistryArch::Win32);
    EXPECT_EQ(conflict.state, ValueState::NoKey);
}

// "hh," groups as the wineserver folds them, `count` of them.
std::string Groups(std::size_t count, std::string_view group = "3a,")
{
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

// The data goes on exactly when it swallows the value line after it.
TEST_P(HexDataContinuesTest, AsTheLoaderReadsIt)
{
    const std::string file =
        MachineFile("[Software\\\\Game]\n\"Bin\"=hex:" + GetParam().data + "\n\"Path\"=\"x\"\n");
    EXPECT_EQ(LookUpValue(file, "Software\\Game", "Path").state,
              GetParam().continues ? ValueState::NoValue : ValueState::Text);
}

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

} // namespace
