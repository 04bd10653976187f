// The whole lookup on fake homes the tests build: one prefix per manager, its settings files,
// registry, drive links and save folders.

#include "gamefolder/GameFolder.h"
#include "gamefolder/BoundedFile.h"

#include "tests/gamefolder/CaseName.h"
#include "tests/support/GamePrefix.h"
#include "tests/support/ManyPrefixes.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempFolder.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <sys/stat.h>

using gamefolder::Environment;
using gamefolder::FindSaveFolders;
using gamefolder::SaveFolderIn;

using testing_support::reg::MachineFile;
using testing_support::reg::Win32;

namespace fs = std::filesystem;

namespace {

// Wine's registry text doubles each backslash and the C++ literal doubles it again, so four here
// are one separator in the key.
const std::string GameKeyLine =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE] 1797731820\n";
// The same key below Wow6432Node, where the lookup may turn only in a 64-bit prefix and only when
// the plain key is absent; the last three rows of the Registries table hold it to that.
const std::string Wow64KeyLine =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion"
    "\\\\App Paths\\\\ZOMAR1.EXE] 1797731820\n";
// What Wine 8.0 puts in a new 64-bit prefix for the shared App Paths key.
const std::string Wow64LinkBlock =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion"
    "\\\\App Paths] 1797731820\n#time=1dd902566cc7ac2\n#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00\n";
// A value belongs to the key line last written before it, so the order in which these pieces are
// joined decides whose Path this is. In NoFallbackWhenKeyExists it falls under the Wow6432Node key
// and the plain key has none.
const std::string GamePath = "\"Path\"=\"C:\\\\Program Files\\\\ZOMAR\"\n";

QString Q(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

// A scratch root holding a home and, anywhere below the root, prefixes as wineboot leaves
// them with the game in C:\Program Files\ZOMAR.
class FakeHome : public testing_support::TempFolder
{
public:
    // The save folder as the lookup shows it. `saveAge` sets how old save.001 is.
    QString MakePrefix(const std::string &prefix, std::chrono::seconds saveAge = {},
                       const std::string &registry = MachineFile(GameKeyLine + GamePath))
    {
        // The registry is the caller's, but the game folder is the same whatever that text says,
        // so a test can have a complete game that its registry fails to name.
        const fs::path saves =
            testing_support::MakeGamePrefix(path() / prefix, "Program Files/ZOMAR", registry);
        const fs::path save = saves / "save.001";
        testing_support::WriteFile(save, {'x'});
        // The time is set and not left to the write, so that tests can rank prefixes by saveAge:
        // hours(5) puts save.001 six hours back, the default one hour.
        fs::last_write_time(save,
                            fs::file_time_type::clock::now() - std::chrono::hours(1) - saveAge);
        // Tests compare this string exactly with what the lookup reports, so a find spelled by way
        // of a link would not match it.
        return Q(saves);
    }

    // A text with "@" standing for the root.
    void WriteNamingRoot(const std::string &file, std::string text) const
    {
        // Each search starts again from the front of the replaced text, so the root's own path
        // must hold no "@". Registry texts, where "@" names a key's default value, are not passed
        // through here.
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, path().string());
        WriteText(file, text);
    }

    // The argument is a path below the root, and an empty one gives a null string, as when
    // WINEPREFIX is not set. The home is the root's "home" folder, so a prefix beside it, such as
    // "own" or "mnt/zomar", is found only when a variable, a settings file or a link leads there.
    Environment Env(const std::string &winePrefix = {}) const
    {
        // The values are matched to Environment's members by position: the Wine prefix, the home,
        // then the three folders below. All are strings, so a swapped pair would still compile.
        return {winePrefix.empty() ? QString() : Q(path() / winePrefix), Q(path() / "home"),
                dataHome, configHome, winePrefixes};
    }

    // These three stay null, as for variables that are not set, until a test fills them in. They
    // are handed on as they are, so a test has to put the root in front itself.
    QString dataHome;
    QString configHome;
    QString winePrefixes;
};

// One registry text in a prefix that is complete in every other way, and whether the save folder
// is then to be found.
struct FolderCase
{
    const char *name;
    std::string registry;
    bool found;
};

// The fixture holds nothing; it only ties the row type to the tests. Each test builds its own
// FakeHome, so no row sees the files of another.
class SaveFolderInTest : public testing::TestWithParam<FolderCase>
{};

// The folders and the drive link are the same for every row, so a difference in the result can
// come only from the registry text.
TEST_P(SaveFolderInTest, FindsTheSavesOnlyWhenTheRegistryNamesThem)
{
    FakeHome home;
    const QString saves = home.MakePrefix("prefix", {}, GetParam().registry);
    // Wrapping the path in an optional gives both branches of the choice a common type; a bare
    // QString and nullopt would have none.
    EXPECT_EQ(SaveFolderIn(Q(home.path() / "prefix")),
              GetParam().found ? std::optional(saves) : std::nullopt);
}

// Each row changes one thing about a registry that works. Letter case, a separator at the end,
// escapes in the key and a str(2) value without variables must all be accepted. A variable left in
// the path, a value that is not text, a missing folder or another header version must give
// nothing. The row names become test names through CaseName, so they must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Registries, SaveFolderInTest,
    testing::Values(
        FolderCase{"Installed", MachineFile(GameKeyLine + GamePath), true},
        FolderCase{"InstalledWithLinkBlock", MachineFile(GameKeyLine + GamePath + Wow64LinkBlock),
                   true},
        FolderCase{
            "OtherCaseTrailingBackslash",
            MachineFile(GameKeyLine + "\"path\"=\"c:\\\\PROGRAM FILES\\\\zomar\\\\\"\n", Win32),
            true},
        // The reader takes a key written with a separator at its end for the key itself.
        FolderCase{"KeyWithTrailingSeparator",
                   MachineFile("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App "
                               "Paths\\\\ZOMAR1.EXE\\\\] 1797731820\n" +
                               GamePath),
                   true},
        // In the file "\M" stands for "M" and "\x0058" for "X": the reader takes the key, and so
        // must the quick look.
        FolderCase{"KeyNameWithAnEscape",
                   MachineFile("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App "
                               "Paths\\\\ZO\\MAR1.E\\x0058E] 1797731820\n" +
                               GamePath),
                   true},
        FolderCase{"KeyNameInOtherCase",
                   MachineFile("[software\\\\microsoft\\\\windows\\\\currentversion\\\\app "
                               "paths\\\\Zomar1.Exe] 1797731820\n" +
                               GamePath),
                   true},
        FolderCase{
            "ExpandString",
            MachineFile(GameKeyLine + "\"Path\"=str(2):\"C:\\\\Program Files\\\\ZOMAR\"\n", Win32),
            true},
        FolderCase{
            "Unexpanded",
            MachineFile(GameKeyLine + "\"Path\"=str(2):\"%ProgramFiles%\\\\ZOMAR\"\n", Win32),
            false},
        FolderCase{"NoKey", MachineFile("[Software\\\\Other]\n" + GamePath), false},
        FolderCase{"NoPath", MachineFile(GameKeyLine + "@=\"C:\\\\x.exe\"\n"), false},
        FolderCase{"EmptyPath", MachineFile(GameKeyLine + "\"Path\"=\"\"\n"), false},
        FolderCase{"PathNotText", MachineFile(GameKeyLine + "\"Path\"=hex:43,00,3a,00\n"), false},
        FolderCase{"MissingFolder",
                   MachineFile(GameKeyLine + "\"Path\"=\"C:\\\\Program Files\\\\Gone\"\n"), false},
        FolderCase{"BadHeader", "WINE REGISTRY Version 3\n" + GameKeyLine + GamePath, false},
        // Older 64-bit prefixes without the shared-key link kept a 32-bit installer's entry
        // under Wow6432Node.
        FolderCase{"Wow64Fallback", MachineFile(Wow64KeyLine + GamePath), true},
        FolderCase{"NoWow64InWin32Prefix", MachineFile(Wow64KeyLine + GamePath, Win32), false},
        FolderCase{"NoFallbackWhenKeyExists",
                   MachineFile(GameKeyLine + "@=\"x\"\n" + Wow64KeyLine + GamePath), false}),
    CaseName<FolderCase>);

// Three prefixes, each complete but for one thing, and with the usual registry text where that is
// not the thing removed. Any one of the three gaps must be enough to give no folder.
TEST(SaveFolderInFoldersTest, NeedsDataSFolderDriveLinkAndRegistry)
{
    FakeHome home;
    const QString prefix = Q(home.path() / "prefix");
    home.MakePrefix("prefix");
    fs::remove_all(home.path() / "prefix/drive_c/Program Files/ZOMAR/Data_S");
    // The file has the folder's name in other case. A match that ignores case would accept the
    // name, so it is the check for a folder that has to turn it away.
    home.WriteText("prefix/drive_c/Program Files/ZOMAR/data_s", "not a folder");
    EXPECT_EQ(SaveFolderIn(prefix), std::nullopt);
    home.MakePrefix("other");
    // Only the link goes; drive_c and the game in it stay. The path in the registry starts with
    // C:, and that letter must be resolved through dosdevices and not taken to mean drive_c.
    fs::remove(home.path() / "other/dosdevices/c:");
    EXPECT_EQ(SaveFolderIn(Q(home.path() / "other")), std::nullopt);
    home.MakePrefix("third");
    fs::remove(home.path() / "third/system.reg");
    EXPECT_EQ(SaveFolderIn(Q(home.path() / "third")), std::nullopt);
}

// One fake home per place a manager keeps its prefixes.
struct ManagerCase
{
    // Used as the test's name, so it must be unique in the table and made of letters and digits.
    const char *name;
    std::string prefix;     // below the root
    std::string configFile; // below the root; empty for none
    std::string config;     // "@" is the root
    const char *manager;    // as the find names it
    // These are paths below the root like the ones above, and "" leaves the variable unset. The
    // defaults let a row stop early, but a row that needs a later one has to fill those before it:
    // LutrisXdgConfig passes "" and then "cfg".
    const char *dataHome = "";
    const char *configHome = "";
    const char *winePrefixes = "";
};

class ManagerTest : public testing::TestWithParam<ManagerCase>
{};

// The row's prefix is the only one in the whole root, so the lookup must return exactly that
// folder and name the manager whose place or settings file led to it.
TEST_P(ManagerTest, FindsTheGameInTheManagersPrefix)
{
    const ManagerCase &c = GetParam();
    FakeHome home;
    // Rows such as SteamXdgData and WinetricksWinePrefixes put nothing below the home, so it is
    // made here for them.
    home.MakeFolder("home");
    // The first character tells whether the row gives a path. Without the test, "" joined to the
    // root would be the root itself, and the variable would count as set.
    home.dataHome = *c.dataHome ? Q(home.path() / c.dataHome) : QString();
    home.configHome = *c.configHome ? Q(home.path() / c.configHome) : QString();
    home.winePrefixes = *c.winePrefixes ? Q(home.path() / c.winePrefixes) : QString();
    const QString saves = home.MakePrefix(c.prefix);
    // Rows without a settings file test places the lookup knows by itself; in the others the file
    // may be the only thing that leads to the prefix.
    if (!c.configFile.empty())
        home.WriteNamingRoot(c.configFile, c.config);
    const auto found = FindSaveFolders(home.Env(), {QStringLiteral("save.00?")});
    EXPECT_EQ(found.start, saves);
    EXPECT_EQ(found.found, QStringList{saves});
    // Stops the test here when the count is wrong, since finds[0] below would reach past the end
    // of an empty list.
    ASSERT_EQ(found.finds.size(), 1U);
    EXPECT_EQ(found.finds[0].folder, saves);
    EXPECT_EQ(found.finds[0].manager, QString::fromUtf8(c.manager));
}

// The file doubles a backslash, and the raw string keeps both, so the second path names the folder
// "Steam\Library" with one. The prefix of the SteamLibraryFolder row is there and not in library
// "0", so the reader must get past the comment and the nested "apps" block to reach it.
const char *const SteamLibraries = R"(// a comment
"libraryfolders"
{
	"0"
	{
		"path"		"@/home/.local/share/Steam"
		"label"		""
		"apps"
		{
			"228980"		"256"
		}
	}
	"1"
	{
		"path"		"@/mnt/Steam\\Library"
		"contentid"		"123"
	}
}
)";

// Rows with an empty settings file stand for fixed places; the others must be reached through what
// the manager wrote down. Some of those files name no prefix directly. In LutrisExeInsideItsPrefix
// it is the part of the exe path before drive_c, in LutrisDefaultGamesFolder it is a folder in
// home/Games, and in HeroicProton it is the pfx folder below the path named. A leading "~" stands
// for the home. The app number 2000 is only an example, as other tests use 7 and 9.
INSTANTIATE_TEST_SUITE_P(
    Rows, ManagerTest,
    testing::Values(
        ManagerCase{"PlainWine", "home/.wine", "", "", "Wine"},
        ManagerCase{"Steam", "home/.local/share/Steam/steamapps/compatdata/2000/pfx", "", "",
                    "Steam (Proton)"},
        ManagerCase{"SteamLink", "home/.steam/steam/steamapps/compatdata/2000/pfx", "", "",
                    "Steam (Proton)"},
        ManagerCase{"SteamRoot", "home/.steam/root/steamapps/compatdata/2000/pfx", "", "",
                    "Steam (Proton)"},
        ManagerCase{"SteamFlatpak",
                    "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
                    "compatdata/2000/pfx",
                    "", "", "Steam (Proton)"},
        ManagerCase{"SteamLibraryFolder", "mnt/Steam\\Library/steamapps/compatdata/2000/pfx",
                    "home/.local/share/Steam/steamapps/libraryfolders.vdf", SteamLibraries,
                    "Steam (Proton)"},
        ManagerCase{"SteamOldLibraryList", "mnt/lib/steamapps/compatdata/2000/pfx",
                    "home/.local/share/Steam/steamapps/libraryfolders.vdf",
                    "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1\"\n"
                    "\t\"1\"\t\"@/mnt/lib\"\n}\n",
                    "Steam (Proton)"},
        ManagerCase{"SteamXdgData", "xdg/Steam/steamapps/compatdata/2000/pfx", "", "",
                    "Steam (Proton)", "xdg"},
        ManagerCase{"Lutris", "Games/zomar", "home/.local/share/lutris/games/zomar-1.yml",
                    "game:\n  exe: /x/ZOMAR1.EXE\n  prefix: \"@/Games/zomar\"\n"
                    "system: {}\nwine:\n  version: lutris-7.2\n",
                    "Lutris"},
        ManagerCase{"LutrisUnquotedTilde", "home/Games/zomar",
                    "home/.local/share/lutris/games/zomar.yml", "game:\n  prefix: ~/Games/zomar\n",
                    "Lutris"},
        ManagerCase{"LutrisOlderConfig", "Games/zomar", "home/.config/lutris/games/zomar.yml",
                    "game:\n  prefix: '@/Games/zomar'\n", "Lutris"},
        ManagerCase{"LutrisXdgConfig", "Games/zomar", "cfg/lutris/games/zomar.yml",
                    "game:\n  prefix: @/Games/zomar\n", "Lutris", "", "cfg"},
        ManagerCase{"LutrisFlatpak", "Games/zomar",
                    "home/.var/app/net.lutris.Lutris/data/lutris/games/zomar.yml",
                    "game:\n  prefix: @/Games/zomar\n", "Lutris"},
        ManagerCase{"LutrisFlatpakConfig", "Games/zomar",
                    "home/.var/app/net.lutris.Lutris/config/lutris/games/zomar.yml",
                    "game:\n  prefix: @/Games/zomar\n", "Lutris"},
        ManagerCase{"Bottles", "home/.local/share/bottles/bottles/My Games", "", "", "Bottles"},
        ManagerCase{"BottlesXdgData", "xdg/bottles/bottles/ZOMAR", "", "", "Bottles", "xdg"},
        ManagerCase{"BottlesFlatpak",
                    "home/.var/app/com.usebottles.bottles/data/bottles/bottles/ZOMAR", "", "",
                    "Bottles"},
        ManagerCase{"Heroic", "home/Games/Heroic/Prefixes/ZOMAR",
                    "home/.config/heroic/GamesConfig/a1b2.json",
                    R"({"a1b2": {"winePrefix": "@/home/Games/Heroic/Prefixes/ZOMAR",
                        "wineVersion": {"type": "wine"}}, "version": "v0", "explicit": true})",
                    "Heroic"},
        ManagerCase{"HeroicProton", "home/Games/Heroic/Prefixes/ZOMAR/pfx",
                    "cfg/heroic/GamesConfig/a1b2.json",
                    R"({"a1b2": {"winePrefix": "@/home/Games/Heroic/Prefixes/ZOMAR"}})", "Heroic",
                    "", "cfg"},
        ManagerCase{"HeroicFlatpak", "Games/ZOMAR",
                    "home/.var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig/x.json",
                    R"({"x": {"winePrefix": "@/Games/ZOMAR"}})", "Heroic"},
        ManagerCase{"HeroicDefault", "home/Games/Heroic/Prefixes/default/ZOMAR", "", "", "Heroic"},
        ManagerCase{"PlayOnLinux", "home/.PlayOnLinux/wineprefix/ZOMAR", "", "", "PlayOnLinux"},
        ManagerCase{"CrossOver", "home/.cxoffice/ZOMAR", "", "", "CrossOver"},
        ManagerCase{"PortProton", "home/.local/share/PortWINE/PortProton/data/prefixes/DEFAULT", "",
                    "", "PortProton"},
        // The places below came later; each is read from the manager's own files where it
        // records them.
        ManagerCase{"SteamSnap",
                    "home/snap/steam/common/.local/share/Steam/steamapps/compatdata/2000/pfx", "",
                    "", "Steam (Proton)"},
        ManagerCase{"SteamDebianInstallation",
                    "home/.steam/debian-installation/steamapps/compatdata/2000/pfx", "", "",
                    "Steam (Proton)"},
        ManagerCase{
            "SteamFlatpakOlderData",
            "home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/compatdata/2000/pfx", "",
            "", "Steam (Proton)"},
        ManagerCase{"SteamConfigLibraryList", "mnt/lib/steamapps/compatdata/2000/pfx",
                    "home/.local/share/Steam/config/libraryfolders.vdf",
                    "\"libraryfolders\" { \"0\" { \"path\" \"@/mnt/lib\" } }", "Steam (Proton)"},
        ManagerCase{"LutrisDefaultGamesFolder", "home/Games/zomar",
                    "home/.local/share/lutris/games/zomar-1700000000.yml",
                    "game:\n  exe: /mnt/cd/SETUP.EXE\nwine:\n  version: lutris-7.2\n", "Lutris"},
        ManagerCase{"LutrisExeInsideItsPrefix", "mnt/zomar",
                    "home/.local/share/lutris/games/other-1700000000.yml",
                    "game:\n  exe: \"@/mnt/zomar/drive_c/Program Files/ZOMAR/ZOMAR1.EXE\"\n",
                    "Lutris"},
        ManagerCase{"BottlesCustomFolder", "big/bottles/ZOMAR",
                    "home/.local/share/bottles/data.yml",
                    "custom_bottles_path: @/big/bottles\nfunding_supporter: false\n", "Bottles"},
        ManagerCase{"BottlesCustomFolderFlatpak", "big/bottles/ZOMAR",
                    "home/.var/app/com.usebottles.bottles/data/bottles/data.yml",
                    "custom_bottles_path: '@/big/bottles'\n", "Bottles"},
        ManagerCase{"BottlesPlaceholder", "elsewhere/My ZOMAR",
                    "home/.local/share/bottles/bottles/My ZOMAR/placeholder.yml",
                    "Path: @/elsewhere/My ZOMAR\n", "Bottles"},
        ManagerCase{"Winetricks", "home/.local/share/wineprefixes/zomar", "", "", "winetricks"},
        ManagerCase{"WinetricksXdgData", "xdg/wineprefixes/zomar", "", "", "winetricks", "xdg"},
        ManagerCase{"WinetricksWinePrefixes", "tricks/zomar", "", "", "winetricks", "", "",
                    "tricks"},
        ManagerCase{"Umu", "home/Games/umu/umu-default", "", "", "umu-launcher"},
        ManagerCase{"HeroicPerGamePrefix", "home/Games/Heroic/Prefixes/ZOMAR", "", "", "Heroic"},
        ManagerCase{"HeroicPrefixFolder", "big/heroic/ZOMAR", "home/.config/heroic/config.json",
                    R"({"defaultSettings": {"defaultWinePrefixDir": "@/big/heroic",
                        "defaultInstallPath": "@/big/games"}, "version": "v0"})",
                    "Heroic"},
        ManagerCase{"HeroicSnap", "Games/ZOMAR",
                    "home/snap/heroic/current/.config/heroic/GamesConfig/x.json",
                    R"({"x": {"winePrefix": "@/Games/ZOMAR"}})", "Heroic"},
        ManagerCase{"Faugus", "home/Faugus/zomar", "", "", "Faugus Launcher"},
        ManagerCase{"FaugusGamesList", "Games/zomar",
                    "home/.local/share/faugus-launcher/games.json",
                    R"([{"gameid": "zomar", "title": "ZOMAR", "prefix": "@/Games/zomar",
                        "runner": "GE-Proton"}, {"gameid": "other"}])",
                    "Faugus Launcher"},
        ManagerCase{"FaugusOlderGamesList", "home/Faugus/ZOMAR",
                    "home/.config/faugus-launcher/games.json", R"([{"prefix": "~/Faugus/ZOMAR"}])",
                    "Faugus Launcher"},
        ManagerCase{
            "FaugusFlatpak", "Games/zomar",
            "home/.var/app/io.github.Faugus.faugus-launcher/data/faugus-launcher/games.json",
            R"([{"prefix": "@/Games/zomar"}])", "Faugus Launcher"},
        ManagerCase{
            "FaugusPrefixFolder", "big/faugus/zomar", "home/.config/faugus-launcher/config.json",
            R"({"default-prefix": "@/big/faugus", "mangohud": "False"})", "Faugus Launcher"},
        ManagerCase{"SteamTinkerLaunchVortex",
                    "home/.config/steamtinkerlaunch/vortex/compatdata/pfx", "", "",
                    "SteamTinkerLaunch"},
        ManagerCase{"SteamTinkerLaunchFlatpakMo2",
                    "home/.var/app/com.valvesoftware.Steam/.config/steamtinkerlaunch/mo2/"
                    "compatdata/pfx",
                    "", "", "SteamTinkerLaunch"},
        ManagerCase{"SteamTinkerLaunchXdgConfig", "cfg/steamtinkerlaunch/compatdata/ZOMAR/pfx", "",
                    "", "SteamTinkerLaunch", "", "cfg"}),
    CaseName<ManagerCase>);

// The name patterns that decide which files count as saves when folders are ranked: save.001 fits,
// notes.txt does not.
const QStringList Saves{QStringLiteral("save.00?")};

// Places that take two files or a link to set up.
TEST(ManagerPlacesTest, LutrisGamesFolderOfItsSystemSettings)
{
    FakeHome home;
    const QString saves = home.MakePrefix("mnt/games/zomar");
    home.MakePrefix("home/Games/zomar"); // the default folder no longer applies
    // game_path replaces home/Games as the folder that holds the prefixes. Both folders have a
    // complete game here, so a lookup that still tried the default would report two.
    home.WriteNamingRoot("home/.local/share/lutris/system.yml",
                         "system:\n  game_path: @/mnt/games\n");
    // The game's own file gives an exe but no prefix, which leaves the games folder as the only
    // lead.
    home.WriteText("home/.local/share/lutris/games/zomar-1700000000.yml", "game:\n  exe: x\n");
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).found, QStringList{saves});
}

// Two prefixes, each with a second path to it. The list must hold each once, under the plain path
// and not the linked one, and the prefix that two managers reach goes to Steam.
TEST(ManagerPlacesTest, PrefixReachedFromSeveralManagersCountsOnceForTheFirst)
{
    FakeHome home;
    const QString saves = home.MakePrefix("home/.local/share/Steam/steamapps/compatdata/7/pfx");
    // SteamTinkerLaunch names the game's Steam prefix by its title.
    home.MakeFolder("home/.config/steamtinkerlaunch/compatdata");
    // The link leads to compatdata/7, the folder above pfx, so going through it ends in the very
    // prefix Steam's own place has already given.
    home.Link("home/.config/steamtinkerlaunch/compatdata/ZOMAR",
              home.path() / "home/.local/share/Steam/steamapps/compatdata/7");
    // umu's pfx is a link back to the prefix itself.
    const QString umu = home.MakePrefix("home/Games/umu/umu-0", std::chrono::hours(1));
    // "." is relative to umu-0, so umu-0/pfx is umu-0 again. A lookup that tries both the folder
    // and its pfx must not count two.
    home.Link("home/Games/umu/umu-0/pfx", ".");
    const auto found = FindSaveFolders(home.Env(), Saves);
    EXPECT_EQ(found.found, (QStringList{saves, umu}));
    ASSERT_EQ(found.finds.size(), 2U);
    EXPECT_EQ(found.finds[0].manager, QStringLiteral("Steam (Proton)"));
    EXPECT_EQ(found.finds[1].manager, QStringLiteral("umu-launcher"));
}

// The extra ages are 5 hours for Wine, none for the two bottles and 2 for Steam, so the first
// ranking is bottle a, bottle b, Steam, Wine. Giving Wine's save the time of bottle a's then lifts
// Wine from last place to first.
TEST(WinnerTest, NewestSaveThenRowThenName)
{
    FakeHome home;
    const QString wine = home.MakePrefix("home/.wine", std::chrono::hours(5));
    const QString bottleB = home.MakePrefix("home/.local/share/bottles/bottles/b");
    const QString bottleA = home.MakePrefix("home/.local/share/bottles/bottles/a");
    const QString steam = home.MakePrefix("home/.local/share/Steam/steamapps/compatdata/9/pfx",
                                          std::chrono::hours(2));
    // The same time for both bottles: name order.
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).found,
              (QStringList{bottleA, bottleB, steam, wine}));
    // An older save in Steam, a tie with ~/.wine: the earlier row.
    fs::last_write_time(
        home.path() / "home/.wine/drive_c/Program Files/ZOMAR/Data_S/save.001",
        fs::last_write_time(
            home.path() /
            "home/.local/share/bottles/bottles/a/drive_c/Program Files/ZOMAR/Data_S/save.001"));
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).start, wine);
    // Only files the dialog lists count.
    home.WriteText("home/.local/share/Steam/steamapps/compatdata/9/pfx/drive_c/Program "
                   "Files/ZOMAR/Data_S/notes.txt",
                   "x");
    // notes.txt is now the newest file in any of the save folders. If it counted, Steam would come
    // first, so the unchanged winner shows that the patterns are applied before the times are
    // compared.
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).start, wine);
}

// Each find is reported as it comes, the prefix whose registry was written last first; the
// ranking of the whole result is the one above.
TEST(WinnerTest, ReportsEachFindNewestRegistryFirst)
{
    // The two orders are set against each other. By save the ranking is bottle, Wine, Steam; by
    // registry, 10, 20 and 30 hours old, it is Steam, bottle, Wine. Steam must therefore be
    // reported first and still end up last.
    FakeHome home;
    const QString wine = home.MakePrefix("home/.wine", std::chrono::hours(1));
    const QString bottle = home.MakePrefix("home/.local/share/bottles/bottles/a");
    const QString steam = home.MakePrefix("home/.local/share/Steam/steamapps/compatdata/9/pfx",
                                          std::chrono::hours(2));
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(home.path() / "home/.wine/system.reg", now - std::chrono::hours(30));
    fs::last_write_time(home.path() / "home/.local/share/bottles/bottles/a/system.reg",
                        now - std::chrono::hours(20));
    fs::last_write_time(home.path() /
                            "home/.local/share/Steam/steamapps/compatdata/9/pfx/system.reg",
                        now - std::chrono::hours(10));
    std::vector<std::vector<gamefolder::Find>> steps;
    // The callback gets the result so far and not just the new find: the steps hold one, two and
    // three finds, and each is already ranked.
    const auto result =
        FindSaveFolders(home.Env(), Saves, [&](const gamefolder::SaveFolders &step) {
            // At every step the start folder is the first of the ranked list. value(0) gives an
            // empty string for an empty list, where an index would be out of range.
            EXPECT_EQ(step.found.value(0), step.start);
            steps.push_back(step.finds);
        });
    ASSERT_EQ(steps.size(), 3U);
    ASSERT_EQ(steps[0].size(), 1U);
    EXPECT_EQ(steps[0][0].folder, steam);
    EXPECT_EQ(steps[0][0].manager, QStringLiteral("Steam (Proton)"));
    EXPECT_EQ(steps[1].size(), 2U);
    EXPECT_EQ(result.found, (QStringList{bottle, wine, steam}));
    ASSERT_EQ(result.finds.size(), 3U);
    EXPECT_EQ(result.finds[1].manager, QStringLiteral("Wine"));
    // The last step already has the final order, with the folder that was found first now in third
    // place.
    EXPECT_EQ(steps[2][2].folder, steam);
}

// WINEPREFIX goes before the ranking by time, but only when the lookup accepts the game in it;
// otherwise the other prefixes are ranked as if it were not set.
TEST(WinnerTest, WinePrefixWithTheGameWins)
{
    FakeHome home;
    const QString wine = home.MakePrefix("home/.wine");
    // This save is 100 hours older than Wine's, so by time alone it would come second. It lies
    // outside the home and is found only while WINEPREFIX names it.
    const QString own = home.MakePrefix("own", std::chrono::hours(100));
    home.MakeFolder("empty");
    EXPECT_EQ(FindSaveFolders(home.Env("own"), Saves).found, (QStringList{own, wine}));
    EXPECT_EQ(FindSaveFolders(home.Env("empty"), Saves).start, wine) << "no game there";
    // The folders and the save are all there, but the registry has no key for the game. That must
    // keep the prefix out of the list altogether, not just out of first place.
    home.MakePrefix("nogame", {}, MachineFile("[Software\\\\Other]\n" + GamePath));
    EXPECT_EQ(FindSaveFolders(home.Env("nogame"), Saves).found, QStringList{wine});
}

// Links, library entries and a second prefix's drive all lead to one save folder, and the list
// must hold it once, under its path without links.
TEST(WinnerTest, OnePrefixReachedSeveralWaysCountsOnce)
{
    FakeHome home;
    const QString steam = home.MakePrefix("home/.local/share/Steam/steamapps/compatdata/9/pfx");
    home.Link("home/.steam/steam", home.path() / "home/.local/share/Steam");
    // The target is relative, so root leads to steam beside it, which is itself a link: two steps
    // to the same Steam folder.
    home.Link("home/.steam/root", "steam");
    // One entry goes through the link and the other ends in a slash, so comparing the paths as
    // text would take them for two libraries.
    home.WriteNamingRoot("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                         "\"libraryfolders\" { \"0\" { \"path\" \"@/home/.steam/steam\" } "
                         "\"1\" { \"path\" \"@/home/.local/share/Steam/\" } }");
    // A prefix whose Z: drive reaches the same save folder.
    home.MakeFolder("home/.wine/dosdevices");
    home.Link("home/.wine/dosdevices/z:", "/");
    // This is a prefix of its own, with its own registry and no drive_c. Its Path goes through Z:
    // to the root of the file system and from there to Steam's copy of the game. Telling prefixes
    // apart is not enough here; the save folders themselves have to be compared.
    home.WriteText("home/.wine/system.reg",
                   MachineFile(GameKeyLine + "\"Path\"=\"Z:" + home.path().string() +
                               "/home/.local/share/Steam/steamapps/compatdata/9/pfx/"
                               "drive_c/Program Files/ZOMAR\"\n"));
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).found, QStringList{steam});
}

TEST(WinnerTest, NoPrefixNoFolder)
{
    FakeHome home;
    home.MakeFolder("home");
    const auto found = FindSaveFolders(home.Env(), Saves);
    EXPECT_TRUE(found.start.isEmpty());
    EXPECT_TRUE(found.found.isEmpty());
    // With every member null the lookup has no place to start from and must return an empty
    // result.
    EXPECT_TRUE(FindSaveFolders({}, Saves).found.isEmpty()) << "no HOME at all";
    // WINEPREFIX and HOME are given here as relative paths, and nothing may come of them.
    EXPECT_TRUE(FindSaveFolders({"relative", "home", "", ""}, Saves).found.isEmpty());
}

// Odd settings files name nothing, and the other prefixes are still found.
TEST(HostileHomeTest, BrokenConfigsAreSkipped)
{
    // Each manager gets files that are cut off, of the wrong shape or unreadable, beside one
    // bottle that works. Finding exactly that bottle shows that a bad file neither ends the lookup
    // nor adds a folder.
    FakeHome home;
    const QString bottle = home.MakePrefix("home/.local/share/bottles/bottles/ok");
    home.WriteText("home/.local/share/lutris/games/bad.yml", "game: [prefix: {\n\t- :");
    // A hundred thousand open brackets would take a parser that calls itself for each level just
    // as deep, so this one must be given up without running out of stack.
    home.WriteText("home/.local/share/lutris/games/deep.yml", std::string(100000, '['));
    // Valid YAML, but game is a list where the reader expects a map, so the prefix inside it must
    // not be used.
    home.WriteText("home/.local/share/lutris/games/list.yml", "game:\n  - prefix: /x\n");
    home.WriteText("home/.config/heroic/GamesConfig/bad.json", "{\"a\": {\"winePrefix\": ");
    home.WriteText("home/.config/heroic/GamesConfig/odd.json", "[1, {\"winePrefix\": 3}]");
    home.WriteText("home/.local/share/Steam/steamapps/libraryfolders.vdf", "\"a\" { { } } \"\\");
    const fs::path huge = home.WriteText("home/.config/heroic/GamesConfig/huge.json", "{");
    fs::resize_file(huge, gamefolder::MaxFileSize + 1); // sparse
    // Opening a FIFO to read waits until something opens it to write, and nothing here does. The
    // lookup has to see that it is not a regular file before it can block on it.
    ASSERT_EQ(::mkfifo((home.path() / "home/.local/share/lutris/games/fifo.yml").c_str(), 0600), 0);
    home.WriteText("home/.local/share/bottles/data.yml", "custom_bottles_path: [\n");
    // The file is well formed but names a folder that does not exist, so the fault shows only when
    // the path is followed.
    home.WriteText("home/.local/share/bottles/bottles/gone/placeholder.yml", "Path: /nowhere\n");
    home.WriteText("home/.local/share/bottles/bottles/bad/placeholder.yml", "Path: {\n");
    home.WriteText("home/.local/share/faugus-launcher/games.json", "[{\"prefix\": ");
    home.WriteText("home/.config/faugus-launcher/config.json", "{\"default-prefix\": 3}");
    home.WriteText("home/.config/heroic/config.json", "{\"defaultSettings\": 3}");
    home.WriteText("home/.local/share/lutris/system.yml", "system: [game_path\n");
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).found, QStringList{bottle});
}

TEST(HostileHomeTest, LinkLoopsAndFifosDoNotHang)
{
    FakeHome home;
    const QString bottle = home.MakePrefix("home/.local/share/bottles/bottles/ok");
    // A link to itself; the next two links point at each other. They lie beside the good bottle,
    // so going through that folder meets all three.
    home.Link("home/.local/share/bottles/bottles/loop", "loop");
    home.Link("home/.local/share/bottles/bottles/x", "y");
    home.Link("home/.local/share/bottles/bottles/y", "x");
    // Seen from home/.steam this target is the link itself, so one of the places where Steam is
    // looked for never resolves.
    home.Link("home/.steam/steam", "../.steam/steam");
    home.MakeFolder("home/.wine");
    // The FIFO takes the place of the registry of a prefix at a fixed place, so the lookup comes
    // to it without any settings file.
    ASSERT_EQ(::mkfifo((home.path() / "home/.wine/system.reg").c_str(), 0600), 0);
    // The lookup runs on a thread of its own so that the wait for it can have a limit. The launch
    // policy has to be given: without it the call might be deferred, and wait_for would then never
    // answer ready.
    auto lookup =
        std::async(std::launch::async, [&] { return FindSaveFolders(home.Env(), Saves); });
    ASSERT_EQ(lookup.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(lookup.get().found, QStringList{bottle});
}

TEST(HostileHomeTest, OversizedRegistryIsSkipped)
{
    FakeHome home;
    home.MakePrefix("home/.wine");
    // One byte above the limit is the smallest size to be refused. The file grows at its end, so
    // the game's key and path are still intact at the front, and only the size can be the reason
    // that nothing is found.
    fs::resize_file(home.path() / "home/.wine/system.reg", gamefolder::MaxFileSize + 1);
    EXPECT_TRUE(FindSaveFolders(home.Env(), Saves).found.isEmpty());
}

// Every folder of a root is looked at, however many there are.
TEST(HostileHomeTest, ThousandsOfFoldersAreAllLookedAt)
{
    FakeHome home;
    // Empty bottles named 10000 to 12999. The two with the game sort just after 10100 and after
    // every other name, so a lookup that stopped after some number of folders would miss the later
    // one.
    for (int i = 0; i < 3000; ++i)
        home.MakeFolder("home/.local/share/bottles/bottles/" + std::to_string(10000 + i));
    const QString early =
        home.MakePrefix("home/.local/share/bottles/bottles/10100a", std::chrono::hours(1));
    const QString late = home.MakePrefix("home/.local/share/bottles/bottles/12999a");
    const auto started = std::chrono::steady_clock::now();
    // The later name comes first because its save is an hour newer; the order in which the folders
    // are read has no say.
    EXPECT_EQ(FindSaveFolders(home.Env(), Saves).found, (QStringList{late, early}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Homes with thousands of Proton prefixes, the game's in the one that sorts last by name but
// was played last: it is the first find, well within the two seconds 読込 waits, and the
// lookup still reaches the end. The caps are generous: sanitizers and a loaded machine.
struct BigHomeCase
{
    // Used as the test's name, so it must be unique in the table and made of letters and digits.
    const char *name;
    int prefixes;
    // The size asked for the registry text of other programs that fills the prefixes, which sets
    // how much there is to read before the game is found or ruled out.
    std::size_t registryBytes;
};

class BigHomeTest : public testing::TestWithParam<BigHomeCase>
{};

// Finding the right folder is only part of the test; the time to the first report is checked apart
// from the time for the whole lookup, because a caller can go on as soon as the first find
// arrives.
TEST_P(BigHomeTest, FindsThePrefixPlayedLastFirst)
{
    FakeHome home;
    const auto many = testing_support::MakeManyPrefixes(
        home.path() / "home/.local/share/Steam/steamapps/compatdata", GetParam().prefixes,
        testing_support::OtherProgramsRegistry(GetParam().registryBytes));
    using Clock = std::chrono::steady_clock;
    // The clock starts after the prefixes are built, so the cost of writing thousands of files is
    // not counted.
    const auto started = Clock::now();
    std::optional<Clock::duration> firstFind;
    const auto found = FindSaveFolders(home.Env(), Saves, [&](const gamefolder::SaveFolders &) {
        // value_or keeps a time that is already there, so later reports cannot move the first one.
        firstFind = firstFind.value_or(Clock::now() - started);
    });
    const auto whole = Clock::now() - started;
    EXPECT_EQ(found.found, QStringList{Q(many.saveFolder)});
    // With no report at all the optional is empty, and reading it below would be undefined, so the
    // test has to stop here.
    ASSERT_TRUE(firstFind);
    EXPECT_LT(*firstFind, std::chrono::seconds(2));
    EXPECT_LT(whole, std::chrono::seconds(60));
    const auto ms = [](Clock::duration time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
    };
    // The times go into the test report even when the limits hold, so a lookup that grows slower
    // can be seen before it fails.
    RecordProperty("first_find_ms", ms(*firstFind));
    RecordProperty("whole_lookup_ms", ms(whole));
}

INSTANTIATE_TEST_SUITE_P(Homes, BigHomeTest,
                         testing::Values(BigHomeCase{"ThousandProtonPrefixes", 1000, 2560 * 1024},
                                         BigHomeCase{"FiveThousandSmallPrefixes", 5000, 16 * 1024}),
                         CaseName<BigHomeCase>);

// The limit is inclusive: ten bytes pass with a limit of 10 and are refused with 9. A file above
// it gives nothing at all, not its first part.
TEST(BoundedFileTest, ReadsRegularFilesUpToTheLimit)
{
    const testing_support::TempFolder tree;
    const QString file = Q(tree.WriteText("system.reg", "0123456789"));
    EXPECT_EQ(gamefolder::ReadBoundedFile(file, 10), QByteArray("0123456789"));
    EXPECT_EQ(gamefolder::ReadBoundedFile(file, 9), std::nullopt);
    // An empty file is a successful read of no bytes, which callers can tell from the nullopt of a
    // file that is missing, too large or not a regular file.
    EXPECT_EQ(gamefolder::ReadBoundedFile(Q(tree.WriteText("empty.reg", "")), 10), QByteArray());
    EXPECT_EQ(gamefolder::ReadBoundedFile(Q(tree.path() / "missing.reg")), std::nullopt);
    EXPECT_EQ(gamefolder::ReadBoundedFile(Q(tree.MakeFolder("folder.reg"))), std::nullopt);
    // /proc files report a size of 0 and then give more.
    EXPECT_EQ(gamefolder::ReadBoundedFile(QStringLiteral("/proc/self/maps"), 10), std::nullopt);
    // ... and read whole, through several reads, within the limit.
    const auto maps = gamefolder::ReadBoundedFile(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps);
    // The kernel hands this file out in pieces of about a page, so more than 4096 bytes shows that
    // the reader went on after its first read. The stack's line and the newline at the end show
    // that it did not stop partway.
    EXPECT_GT(maps->size(), 4096);
    EXPECT_TRUE(maps->contains("[stack]") && maps->endsWith('\n'));
}

} // namespace
