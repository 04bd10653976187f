// The file layer's calls on folders (what a listing gives, the folders made for a path) and the
// durable write of the editor's own files.

#include "savedata/FileLayer.h"
#include "savedata/DurableFile.h"
#include "tests/support/PowerCut.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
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

// A file made durable in a folder MakeFolders made is there after a cut at the end, however
// much else the cut undoes: each new folder was made durable in its parent.
TEST(FileLayerFolders, FoldersMadeStayUnderTheFilesMadeInThem)
{
    TempFolder dir;
    PowerCutLayer files(dir.path());
    const fs::path folder = dir.path() / "state" / "backups";
    ASSERT_TRUE(MakeFolders(files, folder.string()));
    const fs::path file = folder / "copy";
    const int fd = files.Create(file.c_str());
    ASSERT_EQ(files.Write(fd, "abc", 3), 3);
    ASSERT_EQ(files.Sync(fd), 0);
    ASSERT_EQ(files.Close(fd), 0);
    ASSERT_EQ(files.SyncFolder(folder.c_str()), 0);
    files.LayOut({files.Recorded(), PowerCutLayer::Names::Undone, PowerCutLayer::Data::Lost, -1});
    EXPECT_EQ(ReadFile(file), (Bytes{'a', 'b', 'c'}));
}

// Whatever fails on the way, the file under its name is the old one whole and no temporary
// file is left; only a failing folder fsync comes after the rename.
TEST(DurableWrite, AFailureLeavesTheOldFileAndNoTemporary)
{
    const Bytes old(3000, 'o'), fresh(5000, 'n');
    const struct
    {
        Call call;
        const Bytes &left;
    } rows[] = {{Call::Create, old}, {Call::Write, old},  {Call::Sync, old},
                {Call::Close, old},  {Call::Rename, old}, {Call::SyncFolder, fresh}};
    for (const auto &row : rows) {
        SCOPED_TRACE(CallName(row.call));
        TempFolder dir;
        const fs::path file = dir.Write("index", old);
        FaultLayer files;
        files.FailAt(row.call, 1, EIO);
        EXPECT_FALSE(WriteDurably(files, dir.File("index.tmp"), file, fresh));
        EXPECT_EQ(errno, EIO);
        EXPECT_EQ(ReadFile(file), row.left);
        EXPECT_FALSE(fs::exists(dir.File("index.tmp")));
        EXPECT_EQ(files.OpenDescriptors(), 0);
    }
}

TEST(DurableWrite, APowerCutLeavesTheOldOrTheNewFileWhole)
{
    TempFolder dir;
    const Bytes old(3000, 'o'), fresh(5000, 'n');
    const fs::path file = dir.Write("index", old);
    dir.Write("index.tmp", {1, 2}); // a stopped earlier run's
    PowerCutLayer files(dir.path());
    ASSERT_TRUE(WriteDurably(files, dir.File("index.tmp"), file, fresh));
    std::set<Bytes> seen;
    ForEachPowerCut(files, [&](const std::string &) { seen.insert(ReadFile(file)); });
    EXPECT_EQ(seen, (std::set<Bytes>{old, fresh}));
    files.LayOut({files.Recorded(), PowerCutLayer::Names::Undone, PowerCutLayer::Data::Lost, -1});
    EXPECT_EQ(ReadFile(file), fresh) << "durable once it returns";
}

} // namespace
