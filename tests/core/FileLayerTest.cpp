// The file layer's calls on folders: what a listing gives, and folders made so that a power
// cut cannot take them from under the files made in them.

#include "savedata/FileLayer.h"
#include "tests/support/PowerCut.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

TEST(FileLayerFolders, ListingNamesEachEntryAsWhatItIs)
{
    TempFolder dir;
    dir.Write("file", {1, 2, 3});
    dir.MakeFolder("folder");
    dir.Link("link", dir.File("file")); // a link to a file is a link
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    std::vector<FolderEntry> entries;
    ASSERT_EQ(PosixFiles().ListFolder(dir.path().c_str(), entries), 0);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "fifo");
    EXPECT_EQ(entries[0].type, S_IFIFO);
    EXPECT_EQ(entries[1], (FolderEntry{"file", S_IFREG, 3}));
    EXPECT_EQ(entries[2].name, "folder");
    EXPECT_EQ(entries[2].type, S_IFDIR);
    EXPECT_EQ(entries[3].name, "link");
    EXPECT_EQ(entries[3].type, S_IFLNK);

    EXPECT_EQ(PosixFiles().ListFolder(dir.File("missing").c_str(), entries), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(entries.empty());
}

TEST(FileLayerFolders, MakeFoldersRefusesAFileInTheWay)
{
    TempFolder dir;
    dir.Write("state", {1});
    EXPECT_EQ(MakeFolders(PosixFiles(), (dir.path() / "state" / "backups").string()), -1);
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_EQ(MakeFolders(PosixFiles(), (dir.path() / "a" / "b" / "").string()), 0);
    EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b"));
    EXPECT_EQ(MakeFolders(PosixFiles(), (dir.path() / "a" / "b").string()), 0) << "already there";
}

// A file made durable in a folder MakeFolders made is there after a cut at the end, however
// much else the cut undoes: each new folder was made durable in its parent.
TEST(FileLayerFolders, FoldersMadeStayUnderTheFilesMadeInThem)
{
    TempFolder dir;
    PowerCutLayer files(dir.path());
    const fs::path folder = dir.path() / "state" / "backups";
    ASSERT_EQ(MakeFolders(files, folder.string()), 0);
    const fs::path file = folder / "copy";
    const int fd = files.Create(file.c_str());
    ASSERT_EQ(files.Write(fd, "abc", 3), 3);
    ASSERT_EQ(files.Sync(fd), 0);
    ASSERT_EQ(files.Close(fd), 0);
    ASSERT_EQ(files.SyncFolder(folder.c_str()), 0);
    ASSERT_TRUE(files.LayOut(
        {files.Recorded(), PowerCutLayer::Names::Undone, PowerCutLayer::Data::Lost, -1}));
    EXPECT_EQ(ReadFile(file), (Bytes{'a', 'b', 'c'}));
}

} // namespace
