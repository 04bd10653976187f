// Windows paths from the registry, resolved inside a prefix the test builds.

#include "gamefolder/WindowsPath.h"

#include "tests/gamefolder/CaseName.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using gamefolder::MapWindowsPath;
using namespace std::string_literals;

namespace {

// One path and its outcome. An expected value of nullopt means the path must be refused, while an
// empty string means the drive's root folder itself, so the two must not be swapped.
struct PathCase
{
    const char *name;
    std::string windowsPath;
    std::optional<std::string> expected; // below <prefix>/drive_c, the drive link resolved
};

// GoogleTest makes a new fixture object for each case, so every PathCase gets its own freshly
// built prefix.
class MapWindowsPathTest : public testing::TestWithParam<PathCase>
{
protected:
    void SetUp() override
    {
        // The mixed case matters: the OtherCase path spells these folders differently and must
        // still come back with the spelling on disk.
        tree_.MakeFolder("prefix/drive_c/Program Files/TestGame/Data_S");
        // Several spellings, made in an order that lists the smallest one neither first nor last.
        for (const char *spelling : {"save", "sAVE", "SAVE", "SaVe"}) {
            tree_.MakeFolder("prefix/drive_c/Games/"s + spelling);
        }
        tree_.MakeFolder("prefix/drive_c/Ärger/ゲーム");
        tree_.WriteText("prefix/drive_c/Games/notes.txt", "x");
        // A sibling of drive_c that does exist, so the DotDotOutOfDrive case is refused for its
        // ".." and not because the folder is missing.
        tree_.MakeFolder("prefix/outside");
        // The target is relative to dosdevices and so leads to prefix/drive_c. No other drive is
        // linked, which is what the MissingDrive case relies on.
        tree_.Link("prefix/dosdevices/c:", "../drive_c");
    }

    testing_support::TempFolder tree_;
};

TEST_P(MapWindowsPathTest, ResolvesLikeWine)
{
    const PathCase &c = GetParam();
    const auto prefix = tree_.path() / "prefix";
    const auto mapped = MapWindowsPath(QString::fromStdString(prefix.string()),
                                       QString::fromStdString(c.windowsPath));
    if (c.expected) {
        // The root cases expect the drive folder without a trailing slash, so the separator is
        // added only when something follows it.
        const std::string drive = (prefix / "drive_c").string();
        EXPECT_EQ(mapped,
                  QString::fromStdString(c.expected->empty() ? drive : drive + "/" + *c.expected));
    } else {
        EXPECT_EQ(mapped, std::nullopt);
    }
}

// "SAve" equals none of the four spellings exactly, so the smallest in byte order wins: capitals
// sort before small letters, which puts SAVE ahead of SaVe, sAVE and save. The s suffix on the
// EmbeddedNul path keeps the text after the NUL; without it the string would end at "C:\Games", a
// folder that exists.
INSTANTIATE_TEST_SUITE_P(
    Paths, MapWindowsPathTest,
    testing::Values(PathCase{"Exact", "C:\\Program Files\\TestGame\\Data_S",
                             "Program Files/TestGame/Data_S"},
                    PathCase{"OtherCase", "c:\\PROGRAM FILES\\testgame\\DATA_S",
                             "Program Files/TestGame/Data_S"},
                    PathCase{"ForwardSlashes", "C:/Program Files/TestGame/Data_S",
                             "Program Files/TestGame/Data_S"},
                    PathCase{"EmptyParts", "C:\\\\Program Files\\\\TestGame\\\\\\Data_S\\",
                             "Program Files/TestGame/Data_S"},
                    PathCase{"DriveRoot", "C:\\", ""}, PathCase{"BareDrive", "C:", ""},
                    PathCase{"NonAsciiCase", "C:\\ärger\\ゲーム", "Ärger/ゲーム"},
                    PathCase{"ExactNamePreferred", "C:\\Games\\save", "Games/save"},
                    PathCase{"FirstMatchInByteOrder", "C:\\Games\\SAve", "Games/SAVE"},
                    PathCase{"MissingPart", "C:\\Program Files\\NoSuch\\Data_S", std::nullopt},
                    PathCase{"FileInTheMiddle", "C:\\Games\\notes.txt\\x", std::nullopt},
                    PathCase{"MissingDrive", "D:\\Games", std::nullopt},
                    PathCase{"Unc", "\\\\server\\share\\Games", std::nullopt},
                    PathCase{"DeviceNamespace", "\\\\?\\C:\\Games", std::nullopt},
                    PathCase{"NoDrive", "\\Program Files", std::nullopt},
                    PathCase{"Relative", "Program Files", std::nullopt},
                    PathCase{"DriveRelative", "C:Program Files", std::nullopt},
                    PathCase{"DigitDrive", "1:\\Games", std::nullopt},
                    PathCase{"Empty", "", std::nullopt},
                    PathCase{"DotDot", "C:\\Program Files\\..\\Program Files", std::nullopt},
                    PathCase{"DotDotOutOfDrive", "C:\\..\\outside", std::nullopt},
                    PathCase{"Dot", "C:\\.\\Games", std::nullopt},
                    PathCase{"EmbeddedNul", "C:\\Games\0junk"s, std::nullopt}),
    CaseName<PathCase>);

// Wine's "z:" is the whole file system: a path through it in another letter case, from the
// root's first folder on, still finds the folder.
TEST(MapWindowsPathThroughZ, FindsFoldersFromTheRootInAnyCase)
{
    const testing_support::TempFolder tree;
    tree.MakeFolder("prefix/dosdevices");
    tree.Link("prefix/dosdevices/z:", "/");
    const std::filesystem::path game = tree.MakeFolder("Games/Data_S");
    // The whole path is upper-cased, including the folders above the test's own. A folder
    // /tmp/x/Games/Data_S would be asked for as Z:\TMP\X\GAMES\DATA_S, so each part has to be
    // matched without regard to case.
    QString windows = QStringLiteral("Z:") + QString::fromStdString(game.string()).toUpper();
    windows.replace(u'/', u'\\');
    const auto mapped =
        MapWindowsPath(QString::fromStdString((tree.path() / "prefix").string()), windows);
    // The result must carry the spelling on disk and start at the link's target "/", not at
    // prefix/dosdevices/z:.
    EXPECT_EQ(mapped, QString::fromStdString(game.string()));
}

} // namespace
