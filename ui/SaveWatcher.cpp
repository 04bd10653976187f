#include "ui/SaveWatcher.h"

#include "ui/Window.h"

#include <QFile>
#include <QFileInfo>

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
    connect(&Watcher, &QFileSystemWatcher::fileChanged, this, &SaveWatcher::Soon);
    connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, &SaveWatcher::Soon);
}

void SaveWatcher::Restart()
{
    Stop();
    Path = QFile::decodeName(QByteArray::fromStdString(Image.SaveFileName));
    if (Path.isEmpty())
        return;
    Arm();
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
    if (!Watcher.files().isEmpty())
        Watcher.removePaths(Watcher.files());
    if (!Watcher.directories().isEmpty())
        Watcher.removePaths(Watcher.directories());
    const bool differed = Last.differs;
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

// A save replaced through a new file and a rename, or a folder made anew, loses its watch:
// it is taken up again whenever the path is there.
void SaveWatcher::Arm()
{
    const QString folder = QFileInfo(Path).absolutePath();
    if (!Watcher.directories().contains(folder) && QFileInfo(folder).isDir())
        Watcher.addPath(folder);
    if (!Watcher.files().contains(Path) && QFileInfo::exists(Path))
        Watcher.addPath(Path);
}

void SaveWatcher::Soon()
{
    Arm();
    Settle.start();
}

void SaveWatcher::Look()
{
    if (Path.isEmpty())
        return;
    LastStamp = StampNow();
    savedata::DiskChange now = savedata::LookAtDisk(Image);
    const bool changed = now.differs != Last.differs || now.seen != Last.seen;
    Last = std::move(now);
    if (changed)
        emit ContentChanged();
}

SaveWatcher::Stamp SaveWatcher::StampNow() const
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(Path).constData(), &info) != 0)
        return {};
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ino)};
}
