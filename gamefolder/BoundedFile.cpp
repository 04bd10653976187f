#include "gamefolder/BoundedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gamefolder {

std::optional<QByteArray> ReadBoundedFile(const QString &path, qint64 maxSize)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxSize) {
        bytes.emplace(static_cast<qsizetype>(info.st_size) + 1, '\0');
        qsizetype used = 0;
        while (bytes) {
            if (used > maxSize) {
                bytes.reset(); // it grew past the limit while being read
                break;
            }
            if (used == bytes->size())
                bytes->resize(std::min<qint64>(used * 2, maxSize + 1));
            const ssize_t got =
                ::read(fd, bytes->data() + used, static_cast<std::size_t>(bytes->size() - used));
            if (got == 0)
                break;
            if (got < 0 && errno != EINTR)
                bytes.reset();
            used += got > 0 ? got : 0;
        }
        if (bytes)
            bytes->truncate(used);
    }
    ::close(fd);
    return bytes;
}

} // namespace gamefolder
