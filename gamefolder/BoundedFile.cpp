#include "gamefolder/BoundedFile.h"

#include "savedata/RetryInterrupted.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gamefolder {

namespace {

// Up to limit bytes, or nullopt on a read error; `expected` sizes the first buffer.
std::optional<QByteArray> ReadUpTo(int fd, qint64 limit, qint64 expected)
{
    QByteArray bytes(std::min(expected, limit), Qt::Uninitialized);
    qint64 used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used >= limit)
                return bytes;
            bytes.resize(std::min(limit, std::max<qint64>(2 * used, 4096)));
        }
        const ssize_t got = savedata::RetryInterrupted([&] {
            return ::read(fd, bytes.data() + used, static_cast<size_t>(bytes.size() - used));
        });
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        used += got;
    }
    bytes.truncate(used);
    return bytes;
}

} // namespace

std::optional<QByteArray> ReadBoundedFile(const QString &path, qint64 maxSize)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer. Plain calls: a lookup reads a
    // registry per prefix, and QFile's own setup costs more than the read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {};
    std::optional<QByteArray> bytes;
    // One byte past the size tells whether it grew while being read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize)
        bytes = ReadUpTo(fd, maxSize + 1, info.st_size + 1);
    ::close(fd);
    if (bytes && bytes->size() > maxSize)
        return std::nullopt;
    return bytes;
}

} // namespace gamefolder
