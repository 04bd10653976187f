#pragma once
// Watches the loaded save on disk and says when the game (or anything else) has written it:
// when its content differs from what the editor last loaded or wrote, or stops differing.

#include "savedata/DiskChange.h"
#include "savedata/SaveImage.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class QFileSystemWatcher;

class SaveWatcher : public QObject
{
    Q_OBJECT

public:
    // Looks at image's file, and compares with its fingerprints (what the last load or write
    // saw, or a save of ours that stopped part-way). The image outlives the watcher.
    explicit SaveWatcher(const savedata::SaveImage &image, QObject *parent = nullptr);

    // After a load: watch the image's file from now on; what it holds now is as known.
    void Restart();
    // After a write of the editor's own: look again at once, so its change brings no notice.
    void LookNow();
    void Stop();

    // As of the last look.
    bool Differs() const { return Last.differs; }
    // "武将 3 / 資金": what differs from the content last loaded or written.
    QString Summary() const;

signals:
    // The file's content, or whether it differs, is other than at the previous look.
    void ContentChanged();

private:
    void Arm();
    QFileSystemWatcher &Watches();
    void Soon();
    void Look();

    const savedata::SaveImage &Image;
    QString Path;
    // Made with the first watch: until a save is loaded there is nothing to watch.
    QFileSystemWatcher *Watcher = nullptr;
    // Writes come in several pieces: the look waits until they have stopped for a moment.
    QTimer Settle;
    // Some file systems send no events, and a replaced folder drops its watch: a slow look
    // at the file's stat catches both.
    QTimer Poll;
    struct Stamp
    {
        std::int64_t size = -1, modifiedNs = 0, inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    Stamp LastStamp;
    Stamp StampNow() const;
    // The file and folder the watches were set on; a watch follows its inode, so a path that
    // names another one now is watched anew.
    std::int64_t WatchedFile = 0, WatchedFolder = 0;
    savedata::DiskChange Last;
};
