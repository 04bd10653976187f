/*
 * Emits ContentChanged when the save on disk departs from the loaded image or matches it again.
 * File system events go through Soon, which restarts a short timer; a slower poll compares stat
 * stamps and goes on to Look, which compares the content, only when they moved. Arm keeps the
 * watches on the inodes the paths name now. Nothing is watched until Restart finds a file name in
 * the image, and Stop returns to that state.
 */
#include "ui/SaveWatcher.h"

#include "ui/Window.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <sys/stat.h>

namespace {

constexpr int SettleMs = 100;
constexpr int PollMs = 1000;

} // namespace

SaveWatcher::SaveWatcher(const savedata::SaveImage &image, QObject *parent)
    : QObject(parent), Image(image)
{
    Settle.setSingleShot(true);
    Settle.setInterval(SettleMs);
    Poll.setInterval(PollMs);
    connect(&Settle, &QTimer::timeout, this, [this] { RunHandler([this] { Look(); }); });
    connect(&Poll, &QTimer::timeout, this, [this] {
        RunHandler([this] {
            Arm();
            if (StampNow() != LastStamp)
                Look();
        });
    });
}

QFileSystemWatcher &SaveWatcher::Watches()
{
    if (!Watcher) {
        Watcher = new QFileSystemWatcher(this);
        connect(Watcher, &QFileSystemWatcher::fileChanged, this, &SaveWatcher::Soon);
        connect(Watcher, &QFileSystemWatcher::directoryChanged, this, &SaveWatcher::Soon);
    }
    return *Watcher;
}

void SaveWatcher::Restart()
{
    Stop();
    Path = QFile::decodeName(QByteArray::fromStdString(Image.SaveFileName));
    if (Path.isEmpty())
        return;
    Arm();
    // Stamped before the content is looked at: a write between the two leaves an old stamp, so the
    // next poll looks again.
    LastStamp = StampNow();
    Last = savedata::LookAtDisk(Image);
    Poll.start();
    emit ContentChanged();
}

void SaveWatcher::LookNow()
{
    if (!Path.isEmpty())
        Look();
}

void SaveWatcher::Stop()
{
    Settle.stop();
    Poll.stop();
    if (Watcher && !Watcher->files().isEmpty())
        Watcher->removePaths(Watcher->files());
    if (Watcher && !Watcher->directories().isEmpty())
        Watcher->removePaths(Watcher->directories());
    // Kept from before the reset, so that whoever handles the signal already finds Differs()
    // false.
    const bool differed = Last.differs;
    WatchedFile = WatchedFolder = 0;
    Path.clear();
    Last = {};
    LastStamp = {};
    if (differed)
        emit ContentChanged();
}

QString SaveWatcher::Summary() const
{
    return Utf8(Last.summary);
}

namespace {

std::int64_t InodeOf(const QString &path)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_ino);
}

// Watches path in watcher as the inode it names now; watched is the inode last watched.
void Rearm(QFileSystemWatcher &watcher, const QString &path, const QStringList &watching,
           std::int64_t &watched)
{
    const std::int64_t now = InodeOf(path);
    // A rename over the save can leave the path listed while its inode goes from 12 to 15, so both
    // are compared. A missing file counts as inode 0 and is added once it exists again.
    if (watching.contains(path) && now == watched)
        return;
    if (watching.contains(path))
        watcher.removePath(path);
    watched = now;
    if (now != 0)
        watcher.addPath(path);
}

} // namespace

// A save replaced through a new file and a rename, or a folder made anew, loses its watch or
// keeps watching the old one: it is taken up again whenever the path names another inode.
void SaveWatcher::Arm()
{
    QFileSystemWatcher &watcher = Watches();
    Rearm(watcher, QFileInfo(Path).absolutePath(), watcher.directories(), WatchedFolder);
    Rearm(watcher, Path, watcher.files(), WatchedFile);
}

void SaveWatcher::Soon()
{
    Arm();
    // Starting a running timer begins its wait anew: events at 0, 40 and 90 ms give one look at
    // about 190 ms.
    Settle.start();
}

void SaveWatcher::Look()
{
    if (Path.isEmpty())
        return;
    LastStamp = StampNow();
    savedata::DiskChange now = savedata::LookAtDisk(Image);
    // While the file already differs, a further write still shows up through seen.
    const bool changed = now.differs != Last.differs || now.seen != Last.seen;
    Last = std::move(now);
    if (changed)
        emit ContentChanged();
}

SaveWatcher::Stamp SaveWatcher::StampNow() const
{
    struct stat info
    {};
    // The default stamp's size of -1 sets a missing file apart from an empty one.
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return {};
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ino)};
}
