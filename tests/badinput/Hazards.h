#pragma once
// The awkward things a player's disk can hold, made in a scratch folder, and a way to tell
// afterwards that none of them changed.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>
#include <sys/resource.h>

// Every entry under a folder, symbolic links not followed: a file's content (for a file over
// 64 MiB its size and first 64 KiB), a link's target, or its kind.
using FolderState = QMap<QString, QByteArray>;
FolderState StateOf(const QString &folder);

QString MakeFifo(const QString &path);
QString MakeSymlink(const QString &target, const QString &link);
// A file of `size` bytes that holds `head` and then a hole: it takes no room on disk.
QString MakeSparse(const QString &path, const QByteArray &head, qint64 size);
// "save 001 セーブ\n.001": a space, Japanese text and a newline in one name.
QString OddName();

// Runs action while the kernel refuses to let the process write past `limit` bytes into
// any file (RLIMIT_FSIZE, the write then fails with EFBIG).
void WithFileSizeLimit(rlim_t limit, const std::function<void()> &action);
