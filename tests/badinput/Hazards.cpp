/*
 * Makes awkward file system entries for tests, snapshots a folder so that two states can be
 * compared, and runs an action under a lowered file size limit. A test makes its entry first,
 * takes a snapshot, acts, and compares with a second snapshot. A setup call that fails throws, so
 * a test can't go on without its hazard.
 */
#include "tests/badinput/Hazards.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace {

// Up to 64 MiB a file is compared byte for byte. A larger one, such as a sparse file of 4 GiB,
// counts as its size and first 64 KiB: "4294967296:" and then 65536 bytes.
constexpr qint64 LargestCompared = 64ll << 20;

QByteArray Summary(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    if (file.size() <= LargestCompared)
        return file.readAll();
    return QByteArray::number(file.size()) + ':' + file.read(64 * 1024);
}

} // namespace

FolderState StateOf(const QString &folder)
{
    FolderState state;
    // System is what lists FIFOs and dangling links.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info
        {};
        // lstat looks at the link itself, so a link loop is recorded by its target instead of
        // failing.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            state.insert(path, QByteArrayLiteral("<gone>"));
        else if (S_ISLNK(info.st_mode))
            state.insert(path, "-> " + QFile::encodeName(QFileInfo(path).symLinkTarget()));
        else if (S_ISREG(info.st_mode))
            state.insert(path, Summary(path));
        else if (S_ISDIR(info.st_mode))
            state.insert(path, QByteArrayLiteral("<folder>"));
        else
            state.insert(path, QByteArrayLiteral("<special>")); // never read: a FIFO would block
    }
    return state;
}

QString MakeFifo(const QString &path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        throw std::runtime_error("mkfifo failed");
    return path;
}

// The target need not exist yet, which lets two links be made to point at each other.
QString MakeSymlink(const QString &target, const QString &link)
{
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) != 0)
        throw std::runtime_error("symlink failed");
    return link;
}

QString MakeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile file(path);
    // Growing the file after the write leaves a hole that reads as zeros.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size() ||
        !file.resize(size))
        throw std::runtime_error("cannot make the sparse file");
    return path;
}

QString OddName()
{
    return QStringLiteral("save 001 セーブ\n.001");
}

namespace {

// Puts things back however the action ends.
class OnExit
{
public:
    explicit OnExit(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~OnExit() { undo_(); }
    // A copy would run the undo twice.
    OnExit(const OnExit &) = delete;
    OnExit &operator=(const OnExit &) = delete;

private:
    std::function<void()> undo_;
};

} // namespace

void WithFileSizeLimit(rlim_t limit, const std::function<void()> &action)
{
    rlimit saved{};
    if (::getrlimit(RLIMIT_FSIZE, &saved) != 0)
        throw std::runtime_error("getrlimit failed");
    // Past the limit the kernel also sends SIGXFSZ, which would end the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Set up before the limit changes, so a failing setrlimit still restores the signal handler.
    // The limit goes back first, while the signal is still ignored.
    const OnExit back([&] {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    });
    rlimit limited = saved;
    // Only the soft limit drops: an unprivileged process could not raise a lowered hard limit
    // again. With 4096, a write reaching past that offset is cut short there, and the next fails
    // with EFBIG.
    limited.rlim_cur = limit;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0)
        throw std::runtime_error("setrlimit failed");
    action();
}
