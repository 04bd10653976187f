#pragma once
// The few POSIX calls a load and a save make, behind an interface so tests can make any
// of them fail or come up short.

#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

namespace savedata {

class FileLayer
{
public:
    virtual ~FileLayer() = default;
    // Each returns what the POSIX call returns and leaves errno set on failure.
    virtual int Open(const char *path, int flags) = 0;
    virtual int Stat(int fd, struct stat &info) = 0;
    virtual off_t Seek(int fd, off_t offset) = 0; // from the start of the file
    virtual ssize_t Read(int fd, void *buffer, std::size_t count) = 0;
    virtual ssize_t Write(int fd, const void *buffer, std::size_t count) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Close(int fd) = 0;
    // lseek with SEEK_DATA or SEEK_HOLE, so that a copy can skip a sparse file's holes. A layer
    // that does not know them says so (EOPNOTSUPP), and the copy reads everything.
    virtual off_t SeekExtent(int fd, off_t offset, int whence);
};

class PosixFileLayer : public FileLayer
{
public:
    int Open(const char *path, int flags) override;
    int Stat(int fd, struct stat &info) override;
    off_t Seek(int fd, off_t offset) override;
    ssize_t Read(int fd, void *buffer, std::size_t count) override;
    ssize_t Write(int fd, const void *buffer, std::size_t count) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    off_t SeekExtent(int fd, off_t offset, int whence) override;
};

// The real file system, shared by every load and save.
FileLayer &PosixFiles();

} // namespace savedata
