#pragma once
// Every POSIX call a load, a save, a backup, the index, the journal and the history make, behind
// one interface, so tests can make any of them fail, come up short or stop the process there,
// and record them to replay a power cut.

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace savedata {

class FileLayer
{
public:
    virtual ~FileLayer() = default;
    // Each returns what the POSIX call returns and leaves errno set on failure.
    virtual int Open(const char *path, int flags) = 0;
    // A new file only the user may read and write (O_CREAT | O_EXCL, mode 0600).
    virtual int Create(const char *path) = 0;
    virtual int Stat(int fd, struct stat &info) = 0;
    virtual off_t Seek(int fd, off_t offset) = 0; // from the start of the file
    virtual ssize_t Read(int fd, void *buffer, std::size_t count) = 0;
    virtual ssize_t Write(int fd, const void *buffer, std::size_t count) = 0;
    virtual int Truncate(int fd, off_t size) = 0;
    virtual int Sync(int fd) = 0;
    virtual int Close(int fd) = 0;
    virtual int Rename(const char *from, const char *to) = 0;
    virtual int Remove(const char *path) = 0;
    // Makes the folder's entries (a rename, a removal) durable.
    virtual int SyncFolder(const char *path) = 0;
    // An exclusive lock on the open file, without waiting; EWOULDBLOCK when another holds it.
    virtual int Lock(int fd) = 0;
    // lseek with SEEK_DATA or SEEK_HOLE, so that a copy can skip a sparse file's holes. A layer
    // that does not know them says so (EOPNOTSUPP), and the copy reads everything.
    virtual off_t SeekExtent(int fd, off_t offset, int whence);
    // The entries of a folder, "." and ".." left out; -1, errno set, when it cannot be read
    // to its end (names then holds what was read).
    virtual int ListFolder(const char *path, std::vector<std::string> &names) = 0;
    // One folder, only the user may enter it (mode 0700); EEXIST when the name is taken.
    virtual int MakeFolder(const char *path) = 0;
    // lstat: what the name itself is, a link as a link.
    virtual int StatPath(const char *path, struct stat &info) = 0;
};

class PosixFileLayer : public FileLayer
{
public:
    int Open(const char *path, int flags) override;
    int Create(const char *path) override;
    int Stat(int fd, struct stat &info) override;
    off_t Seek(int fd, off_t offset) override;
    ssize_t Read(int fd, void *buffer, std::size_t count) override;
    ssize_t Write(int fd, const void *buffer, std::size_t count) override;
    int Truncate(int fd, off_t size) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Rename(const char *from, const char *to) override;
    int Remove(const char *path) override;
    int SyncFolder(const char *path) override;
    int Lock(int fd) override;
    off_t SeekExtent(int fd, off_t offset, int whence) override;
    int ListFolder(const char *path, std::vector<std::string> &names) override;
    int MakeFolder(const char *path) override;
    int StatPath(const char *path, struct stat &info) override;
};

// The folder and those above it that are missing, each made durable in its parent; true when
// it exists as a folder. errno from the call that failed, ENOTDIR when a file holds its name.
bool MakeFolders(FileLayer &files, const std::string &path);

// What the name itself is (lstat), as its S_IFMT bits; 0 when nothing can be found by it.
mode_t KindOf(FileLayer &files, const std::string &path);

// The real file system, shared by every load and save.
FileLayer &PosixFiles();

} // namespace savedata
