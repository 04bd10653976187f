// The reason shown under a refused load: what the file system says of the path, and the
// sentence made of it.
#include "savedata/LoadProblem.h"
#include "savedata/Layout.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Unprivileged.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using savedata::DescribeLoadProblem;
using savedata::ExaminePath;
using savedata::FileKind;
using savedata::PathFacts;

// One row of the table below. The name becomes the last part of the test's name, so it must be
// unique and hold only letters, digits or underscores.
struct Described
{
    const char *name;
    PathFacts facts;
    std::string text;
};

// Facts of an ordinary file. The last flag, readOnlyFileSystem, stays false here, so the row that
// needs it spells its facts out in full.
PathFacts Regular(std::uint64_t size, bool readable = true, bool writable = true)
{
    return {FileKind::Regular, size, readable, writable, false};
}

class DescribeLoadProblemTest : public testing::TestWithParam<Described>
{};

// The facts are handed over ready made, so no file is touched and kinds that are hard to set up,
// such as a read-only file system, can be tested too.
TEST_P(DescribeLoadProblemTest, NamesTheFileAndTheReason)
{
    EXPECT_EQ(DescribeLoadProblem("save.001", GetParam().facts), GetParam().text);
}

// The size limit is strict: 19367 bytes is too short, 19368 is not. A file that is long enough and
// has both rights leaves no fact to blame, so the text falls back to a change or a failed read
// during the load. The last row is also not writable, yet the read-only place is named rather than
// the missing permission. The sentences spell out 19368, so changing MinimumFileSize breaks these
// rows.
INSTANTIATE_TEST_SUITE_P(
    Reasons, DescribeLoadProblemTest,
    testing::Values(
        Described{"TooShort", Regular(100),
                  "「save.001」はセーブファイルとしては短すぎます（100 / 19368 バイト）。"},
        Described{"Empty", Regular(0),
                  "「save.001」はセーブファイルとしては短すぎます（0 / 19368 バイト）。"},
        Described{"OneByteShort", Regular(savedata::MinimumFileSize - 1),
                  "「save.001」はセーブファイルとしては短すぎます（19367 / 19368 バイト）。"},
        Described{"LongEnough", Regular(savedata::MinimumFileSize),
                  "「save.001」は読み込み中に変更されたか、読み取りに失敗しました。"},
        Described{"Missing", {FileKind::Missing}, "「save.001」が見つかりません。"},
        Described{"DanglingLink",
                  {FileKind::DanglingLink},
                  "「save.001」はリンクですが、リンク先のファイルが見つかりません。"},
        Described{"Folder",
                  {FileKind::Folder},
                  "「save.001」はフォルダーで、通常のファイルではありません。"},
        Described{"Pipe",
                  {FileKind::Pipe},
                  "「save.001」は名前付きパイプで、通常のファイルではありません。"},
        Described{"Device",
                  {FileKind::Device},
                  "「save.001」はデバイスで、通常のファイルではありません。"},
        Described{"Unreadable", Regular(20480, false, true),
                  "「save.001」を読み込む権限がありません。"},
        Described{"ReadOnly", Regular(20480, true, false),
                  "「save.001」に書き込む権限がありません（書込のため、読込時にも必要です）。"},
        Described{"NoRights", Regular(20480, false, false),
                  "「save.001」を読み書きする権限がありません。"},
        // The rights come before the size: a short file that cannot be read is first unreadable.
        Described{"ShortAndUnreadable", Regular(5, false, true),
                  "「save.001」を読み込む権限がありません。"},
        Described{"ReadOnlyFileSystem",
                  {FileKind::Regular, 20480, true, false, true},
                  "「save.001」は読み取り専用の場所にあるため、書き込めません。"}),
    [](const testing::TestParamInfo<Described> &param) { return std::string(param.param.name); });

// Real paths of every kind the load refuses, in a scratch folder.
class ExaminePathTest : public testing::Test
{
protected:
    // Only builds the path; nothing is created, which the tests for missing paths rely on.
    std::string Path(const std::string &name) const { return folder_.File(name).string(); }
    std::string File(const std::string &name, std::size_t size) const
    {
        return folder_.Write(name, testing_support::Bytes(size, 'x')).string();
    }

    // Under /tmp rather than $TMPDIR: a socket's path must stay short.
    testing_support::TempFolder folder_{"/tmp"};
    // Must stay declared after folder_: members are initialised in that order, and this one reads
    // it.
    const std::string dir_ = folder_.path().string();
};

TEST_F(ExaminePathTest, TellsEachKindOfPath)
{
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    // symlink does not check its target, and "gone" is never created, so the link leads nowhere.
    ASSERT_EQ(::symlink(Path("gone").c_str(), Path("dangling").c_str()), 0);
    ASSERT_EQ(::symlink(File("target", 30).c_str(), Path("link").c_str()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed, because copy adds no terminator: the bytes after the path must already be 0. The
    // strict size check below keeps room for at least one.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("sock");
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket's entry in the folder; without it there would be no path to examine.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

    EXPECT_EQ(ExaminePath(Path("none")).kind, FileKind::Missing);
    // A missing folder on the way counts as a missing file, unlike the closed folder tested
    // further down.
    EXPECT_EQ(ExaminePath(Path("none/save.001")).kind, FileKind::Missing);
    EXPECT_EQ(ExaminePath(dir_).kind, FileKind::Folder);
    EXPECT_EQ(ExaminePath(Path("fifo")).kind, FileKind::Pipe);
    EXPECT_EQ(ExaminePath(socketPath).kind, FileKind::Socket);
    EXPECT_EQ(ExaminePath("/dev/null").kind, FileKind::Device);
    EXPECT_EQ(ExaminePath(Path("dangling")).kind, FileKind::DanglingLink);
    // A link to a file is judged by the file it leads to.
    const PathFacts linked = ExaminePath(Path("link"));
    EXPECT_EQ(linked.kind, FileKind::Regular);
    // 30 is the target's size; the link's own size would be the length of the path it holds.
    EXPECT_EQ(linked.size, 30U);
    ::close(sock);
}

TEST_F(ExaminePathTest, ShortFileIsDescribedWithItsSize)
{
    // This overload examines the path itself and quotes it whole, where the other one quotes the
    // name it is given.
    EXPECT_EQ(DescribeLoadProblem(File("save.001", 100)),
              "「" + Path("save.001") +
                  "」はセーブファイルとしては短すぎます（100 / 19368 バイト）。");
}

// As root a mode bit stops nothing: the steps run as an unprivileged user, in a folder given
// to that user.
TEST_F(ExaminePathTest, RightsComeFromTheFileSystem)
{
    // 20480 is above the minimum of 19368, so the size cannot be the reason given and only the
    // rights decide.
    const std::string path = File("save.001", 20480);
    // Must come before the steps: only a file's owner, or root, may change its mode.
    ASSERT_TRUE(test_support::GiveToUnprivilegedUser(folder_.path()));
    // A failed ASSERT inside the lambda leaves only the lambda, not the whole test.
    const bool ran = test_support::AsUnprivilegedUser([&] {
        ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
        const PathFacts facts = ExaminePath(path);
        EXPECT_TRUE(facts.readable);
        EXPECT_FALSE(facts.writable);
        EXPECT_FALSE(facts.readOnlyFileSystem);
        EXPECT_EQ(DescribeLoadProblem("save.001", facts),
                  "「save.001」に書き込む権限がありません（書込のため、読込時にも必要です）。");
        ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
        EXPECT_FALSE(ExaminePath(path).readable);
        ASSERT_EQ(::chmod(path.c_str(), 0), 0);
        EXPECT_EQ(DescribeLoadProblem(path), "「" + path + "」を読み書きする権限がありません。");
        // 0600 takes away the folder's search bit, so the file in it can no longer be looked up.
        // That must be told apart from a missing file.
        ASSERT_EQ(::chmod(dir_.c_str(), 0600), 0);
        EXPECT_EQ(ExaminePath(path).kind, FileKind::FolderClosed);
        // Gives the search bit back, so that what the folder holds can be reached again.
        ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    });
    if (!ran)
        GTEST_SKIP() << "cannot run as an unprivileged user here";
}

} // namespace
