// The file layer's calls on folders: what a listing gives, and the folders made for a path.

#include "savedata/FileLayer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

using namespace savedata;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

TEST(FileLayerFolders, ListingGivesEveryNameButTheDots)
{
    TempFolder dir;
    dir.Write("file", {1, 2, 3});
    dir.MakeFolder("folder");
    dir.Link("link", dir.File("file")); // a link to a file is a link
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::vector<std::string> names;
    ASSERT_EQ(PosixFiles().ListFolder(dir.path().c_str(), names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"fifo", "file", "folder", "link"}));

    EXPECT_EQ(PosixFiles().ListFolder(dir.File("missing").c_str(), names), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(names.empty());
}

TEST(FileLayerFolders, MakeFoldersRefusesAFileInTheWay)
{
    TempFolder dir;
    dir.Write("state", {1});
    EXPECT_FALSE(MakeFolders(PosixFiles(), (dir.path() / "state" / "backups").string()));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(MakeFolders(PosixFiles(), (dir.path() / "state").string()));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(MakeFolders(PosixFiles(), (dir.path() / "a" / "b" / "").string()));
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b"));
    EXPECT_TRUE(MakeFolders(PosixFiles(), (dir.path() / "a" / "b").string())) << "already there";
}

} // namespace
