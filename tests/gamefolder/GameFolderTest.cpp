// The whole lookup on prefixes the tests build: registry file, drive links and folders.

#include "GameFolder.h"
#include "CaseName.h"
#include "RegistryFile.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using gamefolder::Environment;
using gamefolder::FindSaveFolder;
using gamefolder::ReadRegistryFile;
using gamefolder::WinePrefix;

namespace fs = std::filesystem;

namespace {

const std::string GameKeyLine =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE] 1797731820\n";
const std::string Wow64KeyLine =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion"
    "\\\\App Paths\\\\ZOMAR1.EXE] 1797731820\n";
// What Wine 8.0 puts in a new 64-bit prefix for the shared App Paths key.
const std::string Wow64LinkBlock =
    "[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion"
    "\\\\App Paths] 1797731820\n#time=1dd902566cc7ac2\n#link\n"
    "\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00\n";
const std::string GamePath = "\"Path\"=\"C:\\\\Program Files\\\\ZOMAR\"\n";

std::string Registry(std::string_view arch, std::string_view body)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=" +
           std::string(arch) + "\n\n" + std::string(body);
}

// A prefix as wineboot leaves it, with the game installed in C:\Program Files\ZOMAR.
class PrefixTree : public TempTree
{
public:
    explicit PrefixTree(std::string_view prefix = "prefix") : prefix_(Root() / prefix)
    {
        MakeFolder(Relative("drive_c/Program Files/ZOMAR/DATA_S"));
        Link(Relative("dosdevices/c:"), "../drive_c");
    }

    const fs::path &Prefix() const { return prefix_; }
    fs::path SaveFolder() const { return prefix_ / "dosdevices/c:/Program Files/ZOMAR/DATA_S"; }
    Environment Env() const { return {prefix_.string(), (Root() / "nohome").string()}; }
    void WriteRegistry(const std::string &text) const { WriteFile(Relative("system.reg"), text); }
    std::string Relative(std::string_view inPrefix) const
    {
        return (prefix_.lexically_relative(Root()) / inPrefix).string();
    }

private:
    fs::path prefix_;
};

struct FolderCase
{
    const char *name;
    std::string registry;
    bool found;
};

class FindSaveFolderTest : public testing::TestWithParam<FolderCase>
{};

TEST_P(FindSaveFolderTest, FindsTheSavesOnlyWhenTheRegistryNamesThem)
{
    const PrefixTree tree;
    tree.WriteRegistry(GetParam().registry);
    const auto folder = FindSaveFolder(tree.Env());
    if (GetParam().found) {
        EXPECT_EQ(folder, tree.SaveFolder());
    } else {
        EXPECT_EQ(folder, std::nullopt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registries, FindSaveFolderTest,
    testing::Values(
        FolderCase{"Installed", Registry("win64", GameKeyLine + GamePath), true},
        FolderCase{"InstalledWithLinkBlock",
                   Registry("win64", GameKeyLine + GamePath + Wow64LinkBlock), true},
        FolderCase{
            "OtherCaseTrailingBackslash",
            Registry("win32", GameKeyLine + "\"path\"=\"c:\\\\PROGRAM FILES\\\\zomar\\\\\"\n"),
            true},
        FolderCase{
            "ExpandString",
            Registry("win32", GameKeyLine + "\"Path\"=str(2):\"C:\\\\Program Files\\\\ZOMAR\"\n"),
            true},
        FolderCase{"Unexpanded",
                   Registry("win32", GameKeyLine + "\"Path\"=str(2):\"%ProgramFiles%\\\\ZOMAR\"\n"),
                   false},
        FolderCase{"NoKey", Registry("win64", "[Software\\\\Other]\n" + GamePath), false},
        FolderCase{"NoPath", Registry("win64", GameKeyLine + "@=\"C:\\\\x.exe\"\n"), false},
        FolderCase{"EmptyPath", Registry("win64", GameKeyLine + "\"Path\"=\"\"\n"), false},
        FolderCase{"PathNotText", Registry("win64", GameKeyLine + "\"Path\"=hex:43,00,3a,00\n"),
                   false},
        FolderCase{"MissingFolder",
                   Registry("win64", GameKeyLine + "\"Path\"=\"C:\\\\Program Files\\\\Gone\"\n"),
                   false},
        FolderCase{"BadHeader", "WINE REGISTRY Version 3\n" + GameKeyLine + GamePath, false},
        // Older 64-bit prefixes without the shared-key link kept a 32-bit installer's entry
        // under Wow6432Node.
        FolderCase{"Wow64Fallback", Registry("win64", Wow64KeyLine + GamePath), true},
        FolderCase{"NoWow64InWin32Prefix", Registry("win32", Wow64KeyLine + GamePath), false},
        FolderCase{"NoFallbackWhenKeyExists",
                   Registry("win64", GameKeyLine + "@=\"x\"\n" + Wow64KeyLine + GamePath), false}),
    CaseName<FolderCase>);

TEST(FindSaveFolderFoldersTest, DataSMustBeAnExistingFolder)
{
    const PrefixTree tree;
    tree.WriteRegistry(Registry("win64", GameKeyLine + GamePath));
    fs::remove(tree.SaveFolder());
    EXPECT_EQ(FindSaveFolder(tree.Env()), std::nullopt);
    tree.WriteFile(tree.Relative("drive_c/Program Files/ZOMAR/data_s"), "not a folder");
    EXPECT_EQ(FindSaveFolder(tree.Env()), std::nullopt);
}

TEST(FindSaveFolderFoldersTest, MissingDriveLink)
{
    const PrefixTree tree;
    tree.WriteRegistry(Registry("win64", GameKeyLine + GamePath));
    fs::remove(tree.Prefix() / "dosdevices/c:");
    EXPECT_EQ(FindSaveFolder(tree.Env()), std::nullopt);
}

TEST(FindSaveFolderFoldersTest, NoRegistryFile)
{
    const PrefixTree tree;
    EXPECT_EQ(FindSaveFolder(tree.Env()), std::nullopt);
}

TEST(FindSaveFolderEnvironmentTest, WinePrefixBeforeHome)
{
    const PrefixTree tree("home/.wine");
    tree.WriteRegistry(Registry("win64", GameKeyLine + GamePath));
    const std::string home = (tree.Root() / "home").string();
    const std::string other = (tree.Root() / "other").string();
    fs::create_directories(other);

    EXPECT_EQ(FindSaveFolder({"", home}), tree.SaveFolder());
    EXPECT_EQ(FindSaveFolder({"home/.wine", home}), tree.SaveFolder()) << "relative: ignored";
    EXPECT_EQ(FindSaveFolder({other, home}), std::nullopt) << "an absolute WINEPREFIX wins";
    EXPECT_EQ(FindSaveFolder({"", "home"}), std::nullopt) << "relative HOME";
    EXPECT_EQ(FindSaveFolder({"", ""}), std::nullopt);
}

TEST(FindSaveFolderEnvironmentTest, PrefixChoice)
{
    EXPECT_EQ(WinePrefix({"/p/wine", "/home/u"}), fs::path("/p/wine"));
    EXPECT_EQ(WinePrefix({"", "/home/u"}), fs::path("/home/u/.wine"));
    EXPECT_EQ(WinePrefix({"wine", "/home/u"}), fs::path("/home/u/.wine"));
    EXPECT_EQ(WinePrefix({"", "home/u"}), std::nullopt);
    EXPECT_EQ(WinePrefix({"", ""}), std::nullopt);
}

TEST(RegistryFileTest, ReadsRegularFilesUpToTheLimit)
{
    const TempTree tree;
    const fs::path file = tree.WriteFile("system.reg", "0123456789");
    EXPECT_EQ(ReadRegistryFile(file, 10), "0123456789");
    EXPECT_EQ(ReadRegistryFile(file, 9), std::nullopt);
    EXPECT_EQ(ReadRegistryFile(tree.WriteFile("empty.reg", ""), 10), "");
    EXPECT_EQ(ReadRegistryFile(tree.Root() / "missing.reg"), std::nullopt);
    EXPECT_EQ(ReadRegistryFile(tree.MakeFolder("folder.reg")), std::nullopt);
}

TEST(RegistryFileTest, RefusesOversizedRegistry)
{
    const PrefixTree tree;
    tree.WriteRegistry(Registry("win64", GameKeyLine + GamePath));
    ASSERT_EQ(FindSaveFolder(tree.Env()), tree.SaveFolder());
    fs::resize_file(tree.Prefix() / "system.reg", gamefolder::MaxRegistryFileSize + 1); // sparse
    EXPECT_EQ(FindSaveFolder(tree.Env()), std::nullopt);
}

TEST(RegistryFileTest, FifoDoesNotBlock)
{
    const PrefixTree tree;
    const fs::path fifo = tree.Prefix() / "system.reg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto lookup = std::async(std::launch::async, [&] { return FindSaveFolder(tree.Env()); });
    if (lookup.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        // Release the blocked reader so the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
        ADD_FAILURE() << "reading a FIFO blocked";
    }
    EXPECT_EQ(lookup.get(), std::nullopt);
}

} // namespace
