/*
 * Turns a path into one Japanese sentence on why it could not be loaded. ExaminePath collects
 * facts from the file system, and DescribeLoadProblem returns the sentence for the first fact that
 * explains the refusal, so the order of its tests decides what the player reads.
 */
#include "savedata/LoadProblem.h"

#include "savedata/Layout.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace savedata {

namespace {

FileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    return FileKind::Unknown;
}

const char *KindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return "フォルダー";
    case FileKind::Pipe:
        return "名前付きパイプ";
    case FileKind::Socket:
        return "ソケット";
    case FileKind::Device:
        return "デバイス";
    default:
        return "特殊なファイル";
    }
}

} // namespace

PathFacts ExaminePath(const std::string &path)
{
    PathFacts facts;
    struct stat link
    {};
    // lstat looks at the path itself and the stat below follows a link. A link that passes the
    // first and fails the second is therefore there, but its target cannot be reached.
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            facts.kind = FileKind::Missing;
        else
            facts.kind = errno == EACCES ? FileKind::FolderClosed : FileKind::Unknown;
        return facts;
    }
    struct stat target
    {};
    if (::stat(path.c_str(), &target) != 0) {
        facts.kind = S_ISLNK(link.st_mode) ? FileKind::DanglingLink : FileKind::Unknown;
        return facts;
    }
    facts.kind = KindOf(target.st_mode);
    facts.size = target.st_size > 0 ? static_cast<std::uint64_t>(target.st_size) : 0;
    facts.readable = ::access(path.c_str(), R_OK) == 0;
    const bool writable = ::access(path.c_str(), W_OK) == 0;
    // errno means something only when access has failed, hence writable is tested first; no other
    // call may come between the two lines.
    facts.readOnlyFileSystem = !writable && errno == EROFS;
    facts.writable = writable;
    return facts;
}

std::string DescribeLoadProblem(const std::string &fileName, const PathFacts &facts)
{
    const std::string named = "「" + fileName + "」";
    switch (facts.kind) {
    case FileKind::Missing:
        return named + "が見つかりません。";
    case FileKind::DanglingLink:
        return named + "はリンクですが、リンク先のファイルが見つかりません。";
    case FileKind::FolderClosed:
        return named + "のあるフォルダーに入る権限がありません。";
    case FileKind::Unknown:
        return named + "の状態を調べられませんでした。";
    case FileKind::Regular:
        break;
    default:
        return named + "は" + KindName(facts.kind) + "で、通常のファイルではありません。";
    }
    // Ahead of the permission tests, because a read-only file system also leaves writable false
    // and would be reported as a missing right.
    if (facts.readOnlyFileSystem)
        return named + "は読み取り専用の場所にあるため、書き込めません。";
    if (!facts.readable && !facts.writable)
        return named + "を読み書きする権限がありません。";
    if (!facts.readable)
        return named + "を読み込む権限がありません。";
    if (!facts.writable)
        return named + "に書き込む権限がありません（書込のため、読込時にも必要です）。";
    // The minimum is 0x4BA4 + 4 = 19368 bytes, so a file of 19000 bytes shows "19000 / 19368".
    if (facts.size < MinimumFileSize)
        return named + "はセーブファイルとしては短すぎます（" + std::to_string(facts.size) + " / " +
               std::to_string(MinimumFileSize) + " バイト）。";
    // Reached when the path looks loadable by all the facts above, so the cause must lie in the
    // reading itself.
    return named + "は読み込み中に変更されたか、読み取りに失敗しました。";
}

std::string DescribeLoadProblem(const std::string &path)
{
    return DescribeLoadProblem(path, ExaminePath(path));
}

} // namespace savedata
