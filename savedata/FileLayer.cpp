/*
 * Passes file operations straight on to the system, so results and errno reach the caller as the
 * call left them; only the folder sync needs several calls and has to preserve errno itself.
 */
#include "savedata/FileLayer.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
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

int PosixFileLayer::Create(const char *path)
{
    // A name already taken fails with EEXIST, on which CreateExclusive moves on to its next
    // counter.
    return ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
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

int PosixFileLayer::Truncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

int PosixFileLayer::Sync(int fd)
{
    return ::fsync(fd);
}

int PosixFileLayer::Close(int fd)
{
    return ::close(fd);
}

int PosixFileLayer::Rename(const char *from, const char *to)
{
    return std::rename(from, to);
}

int PosixFileLayer::Remove(const char *path)
{
    return ::unlink(path);
}

int PosixFileLayer::SyncFolder(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = ::fsync(fd);
    // close may overwrite errno, so the value fsync left is put back for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

int PosixFileLayer::Lock(int fd)
{
    // flock ties the lock to this opening of the file, so a second open conflicts even within one
    // process.
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

off_t PosixFileLayer::SeekExtent(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

FileLayer &PosixFiles()
{
    // Built on the first call, so it is ready whenever another static object needs it.
    static PosixFileLayer files;
    return files;
}

} // namespace savedata
