#include "FileLayer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace savedata {

off_t FileLayer::SeekExtent(int, off_t, int)
{
    errno = EOPNOTSUPP;
    return -1;
}

int PosixFileLayer::Open(const char *path, int flags)
{
    return ::open(path, flags);
}

int PosixFileLayer::Stat(int fd, struct stat &info)
{
    return ::fstat(fd, &info);
}

off_t PosixFileLayer::Seek(int fd, off_t offset)
{
    return ::lseek(fd, offset, SEEK_SET);
}

ssize_t PosixFileLayer::Read(int fd, void *buffer, std::size_t count)
{
    return ::read(fd, buffer, count);
}

ssize_t PosixFileLayer::Write(int fd, const void *buffer, std::size_t count)
{
    return ::write(fd, buffer, count);
}

int PosixFileLayer::Sync(int fd)
{
    return ::fsync(fd);
}

int PosixFileLayer::Close(int fd)
{
    return ::close(fd);
}

off_t PosixFileLayer::SeekExtent(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

FileLayer &PosixFiles()
{
    static PosixFileLayer files;
    return files;
}

} // namespace savedata
