// The Wine managers' settings files in the shapes they write, and in shapes they must survive.

#include "gamefolder/LauncherConfigs.h"

#include "tests/gamefolder/CaseName.h"

#include <gtest/gtest.h>

#include <string>

using gamefolder::HeroicPrefixes;
using gamefolder::LutrisPrefix;
using gamefolder::SteamLibraryPaths;

namespace {

// Feeds literal settings texts to the Steam, Lutris, Heroic, Bottles and Faugus readers and
// compares the paths they return, with no files on disk. Three suites share this row type for
// readers checked against a list. Readers that return one string use a second row type that also
// carries the function to call, so a single test body serves them all. The rows are independent of
// each other, and a new shape is covered by adding a row to the matching table.
struct ConfigCase
{
    // googletest needs the generated names to be unique within a suite and made of ASCII letters,
    // digits or underscores.
    const char *name;
    // A std::string carries its length, so a row can hold NUL bytes: "NotText" passes the length 3
    // because its first byte is already a NUL.
    std::string text;
    // An empty list means that the reader finds nothing.
    QStringList expected;
};

class SteamLibraryPathsTest : public testing::TestWithParam<ConfigCase>
{};

TEST_P(SteamLibraryPathsTest, NamesEveryLibrary)
{
    // List equality also checks order and count, so an extra, repeated or reordered library fails.
    EXPECT_EQ(SteamLibraryPaths(QByteArray::fromStdString(GetParam().text)), GetParam().expected);
}

// In "Older" a numbered key holds the path itself, while "Current" has a block with a "path"
// entry. That is why "AppIdsAreNoLibraries" matters: its "1" "2" pair looks like the older form
// but sits inside "apps". In "EscapesCommentsAndBareWords" the file holds /a\\b \"c\", which reads
// as /a\b "c". A text cut off inside a path still yields what was there, here "/x".
INSTANTIATE_TEST_SUITE_P(
    Shapes, SteamLibraryPathsTest,
    testing::Values(
        ConfigCase{
            "Current",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/u/.local/share/Steam\"\n"
            "\t\t\"label\"\t\t\"\"\n\t\t\"contentid\"\t\t\"4242\"\n\t\t\"totalsize\"\t\t\"0\"\n"
            "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"256\"\n\t\t}\n\t}\n"
            "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"/mnt/Games/SteamLibrary\"\n\t}\n}\n",
            {"/home/u/.local/share/Steam", "/mnt/Games/SteamLibrary"}},
        ConfigCase{"Older",
                   "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                   "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"/mnt/lib\"\n}\n",
                   {"/mnt/lib"}},
        ConfigCase{"EscapesCommentsAndBareWords",
                   "// written by hand\nlibraryfolders { 0 { path \"/a\\\\b \\\"c\\\"\" } "
                   "1 { \"PATH\" \"/d\" [$LINUX] } }",
                   {"/a\\b \"c\"", "/d"}},
        ConfigCase{"AppIdsAreNoLibraries",
                   "\"libraryfolders\" { \"0\" { \"apps\" { \"1\" \"2\" } \"path\" \"/x\" } }",
                   {"/x"}},
        ConfigCase{"CutOff", "\"libraryfolders\" { \"0\" { \"path\" \"/x", {"/x"}},
        ConfigCase{"StrayBraces", "} } { \"path\" \"/x\" } } \"0\" {", {}},
        ConfigCase{"Empty", "", {}}),
    CaseName<ConfigCase>);

class LutrisPrefixTest : public testing::TestWithParam<ConfigCase>
{};

TEST_P(LutrisPrefixTest, ReadsGamePrefix)
{
    // The reader returns one string, so it is wrapped in a list to fit the shared row type. An
    // empty expectation becomes a list of one null string; Qt compares null and empty strings as
    // equal, so either result passes.
    EXPECT_EQ(QStringList(LutrisPrefix(QByteArray::fromStdString(GetParam().text))),
              GetParam().expected.isEmpty() ? QStringList{QString()} : GetParam().expected);
}

// "Malformed" has a good prefix line before the broken one and still yields nothing, so a partial
// read must not leak out. "TabIndent" fails because YAML forbids tabs as indentation.
// "DeepNesting" opens 50000 lists to check that the reader returns instead of running out of
// stack.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LutrisPrefixTest,
    testing::Values(
        ConfigCase{"AsLutrisWrites",
                   "game:\n  arch: win64\n  exe: /home/u/Games/zomar/drive_c/ZOMAR1.EXE\n"
                   "  prefix: /home/u/Games/zomar\nsystem: {}\nwine:\n  version: lutris-7.2-2\n",
                   {"/home/u/Games/zomar"}},
        ConfigCase{
            "DoubleQuoted", "game:\n  prefix: \"/home/u/My Games/z\"\n", {"/home/u/My Games/z"}},
        ConfigCase{"SingleQuoted", "game: {prefix: '/p'}\n", {"/p"}},
        // Read through a buffer of a guessed size first: a longer text is read whole.
        ConfigCase{"LongerThanAPath",
                   "game:\n  prefix: /" + std::string(5000, 'x') + "\n",
                   {QStringLiteral("/") + QString(5000, u'x')}},
        ConfigCase{"NoPrefix", "game:\n  exe: x.exe\n", {}},
        ConfigCase{"NoGame", "prefix: /p\n", {}},
        ConfigCase{"PrefixIsAList", "game:\n  prefix: [/a, /b]\n", {}},
        ConfigCase{"GameIsAScalar", "game: 3\n", {}},
        ConfigCase{"Malformed", "game:\n  prefix: /p\n bad: [\n", {}},
        ConfigCase{"TabIndent", "game:\n\tprefix: /p\n", {}},
        ConfigCase{"DeepNesting", std::string(50000, '[') + std::string(50000, ']'), {}},
        ConfigCase{"NotText", std::string("\0\xff\xfe", 3), {}}),
    CaseName<ConfigCase>);

class HeroicPrefixesTest : public testing::TestWithParam<ConfigCase>
{};

TEST_P(HeroicPrefixesTest, ReadsEachGamesPrefix)
{
    EXPECT_EQ(HeroicPrefixes(QByteArray::fromStdString(GetParam().text)), GetParam().expected);
}

// "SeveralGames" lists "b" before "a" but expects "/a" first, so the result does not follow the
// file's order. In "AsHeroicWrites" the entries "version" and "explicit" are not objects and must
// be passed over.
INSTANTIATE_TEST_SUITE_P(
    Shapes, HeroicPrefixesTest,
    testing::Values(
        ConfigCase{
            "AsHeroicWrites",
            R"({"Zomar1": {"autoInstallDxvk": true, "winePrefix": "/home/u/Games/Heroic/Prefixes/Zomar",
                       "wineVersion": {"bin": "/usr/bin/wine", "name": "Wine Default", "type": "wine"}},
                       "version": "v0", "explicit": true})",
            {"/home/u/Games/Heroic/Prefixes/Zomar"}},
        ConfigCase{"SeveralGames",
                   R"({"b": {"winePrefix": "/b"}, "a": {"winePrefix": "/a"}})",
                   {"/a", "/b"}},
        ConfigCase{"NotAString", R"({"a": {"winePrefix": 3}, "b": {"winePrefix": null}})", {}},
        ConfigCase{"TopLevelArray", R"([{"winePrefix": "/a"}])", {}},
        ConfigCase{"CutOff", R"({"a": {"winePrefix": "/a")", {}},
        ConfigCase{"DeepNesting", std::string(100000, '['), {}}),
    CaseName<ConfigCase>);

// The readers that take one text from a settings file: a shape the manager writes, and one
// it does not, which names nothing.
struct OneValueCase
{
    const char *name;
    // A reader must have exactly this signature to be listed; a default argument does not make a
    // longer one fit.
    QString (*read)(const QByteArray &);
    std::string text;
    // An empty string stands for nothing found, and a null result compares equal to it.
    QString expected;
};

class OneValueTest : public testing::TestWithParam<OneValueCase>
{};

TEST_P(OneValueTest, ReadsTheManagersValue)
{
    EXPECT_EQ(GetParam().read(QByteArray::fromStdString(GetParam().text)), GetParam().expected);
}

// "game_path" counts under "system" but not under "game". For Heroic, "defaultWinePrefixDir" wins
// over "defaultWinePrefix", which is used when the former is absent.
INSTANTIATE_TEST_SUITE_P(
    Readers, OneValueTest,
    testing::Values(
        OneValueCase{"LutrisExe", gamefolder::LutrisExe,
                     "game:\n  exe: /g/drive_c/Z/ZOMAR1.EXE\n  prefix: /g\n",
                     "/g/drive_c/Z/ZOMAR1.EXE"},
        OneValueCase{"LutrisGameFolder", gamefolder::LutrisGameFolder,
                     "system:\n  game_path: /mnt/games\n  gamemode: true\n", "/mnt/games"},
        OneValueCase{"LutrisGameFolderOfGameConfig", gamefolder::LutrisGameFolder,
                     "game:\n  game_path: /x\n", ""},
        OneValueCase{"BottlesCustomFolder", gamefolder::BottlesCustomFolder,
                     "custom_bottles_path: /mnt/b\nfunding_supporter: false\n", "/mnt/b"},
        OneValueCase{"BottlesCustomFolderEmptyFile", gamefolder::BottlesCustomFolder, "", ""},
        OneValueCase{"BottlesPlaceholder", gamefolder::BottlesPlaceholderTarget,
                     "Path: /mnt/My Bottle\n", "/mnt/My Bottle"},
        OneValueCase{"BottlesPlaceholderNotAMap", gamefolder::BottlesPlaceholderTarget,
                     "- Path: /x\n", ""},
        OneValueCase{"HeroicPrefixFolder", gamefolder::HeroicPrefixFolder,
                     R"({"defaultSettings": {"defaultWinePrefixDir": "/p",
                         "defaultWinePrefix": "/old"}})",
                     "/p"},
        OneValueCase{"HeroicOlderPrefixFolder", gamefolder::HeroicPrefixFolder,
                     R"({"defaultSettings": {"defaultWinePrefix": "/old"}})", "/old"},
        OneValueCase{"HeroicPrefixFolderNotAString", gamefolder::HeroicPrefixFolder,
                     R"({"defaultSettings": {"defaultWinePrefixDir": ["/p"]}})", ""},
        OneValueCase{"FaugusPrefixFolder", gamefolder::FaugusPrefixFolder,
                     R"({"default-prefix": "/home/u/Faugus", "mangohud": "False"})",
                     "/home/u/Faugus"},
        OneValueCase{"FaugusPrefixFolderCutOff", gamefolder::FaugusPrefixFolder,
                     R"({"default-prefix": "/home/u/Fau)", ""}),
    CaseName<OneValueCase>);

TEST(FaugusPrefixesTest, ReadsEachGamesPrefix)
{
    // Of five elements only the first and last have a string prefix; the others are skipped
    // without ending the read. The "~" comes back unexpanded.
    EXPECT_EQ(gamefolder::FaugusPrefixes(
                  R"([{"gameid": "a", "prefix": "~/Faugus/a"}, {"gameid": "b"}, 3,
                      {"prefix": 4}, {"prefix": "/b"}])"),
              (QStringList{"~/Faugus/a", "/b"}));
    // The outer value must be an array here, the reverse of Heroic's file, where a top-level array
    // yields nothing.
    EXPECT_TRUE(gamefolder::FaugusPrefixes(R"({"a": {"prefix": "/a"}})").isEmpty());
    EXPECT_TRUE(gamefolder::FaugusPrefixes(std::string(100000, '[').c_str()).isEmpty());
}

} // namespace
