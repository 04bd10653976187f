/*
 * Passes the layer's calls on to POSIX and builds folder creation on top of them. The
 * PosixFileLayer methods hold no state and leave errno as the failing call set it, which callers
 * such as MakeFolders branch on. MakeFolders and KindOf go through the FileLayer they are given,
 * but IsFolder asks the file system directly.
 */
#include "savedata/FileLayer.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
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
    // O_EXCL fails on a name that exists, even a dangling link, so a file already there is never
    // opened or cut short.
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
    // Closing may change errno, so the fsync's is put back for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

int PosixFileLayer::Lock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB);
}

off_t PosixFileLayer::SeekExtent(int fd, off_t offset, int whence)
{
    return ::lseek(fd, offset, whence);
}

int PosixFileLayer::ListFolder(const char *path, std::vector<std::string> &names)
{
    names.clear();
    DIR *folder = ::opendir(path);
    if (!folder)
        return -1;
    int result = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; only an errno cleared beforehand
        // tells the two apart.
        errno = 0;
        const dirent *entry = ::readdir(folder);
        if (!entry) {
            result = errno == 0 ? 0 : -1;
            break;
        }
        const std::string_view name = entry->d_name;
        // emplace_back copies the name, since the entry's buffer may be reused by the next
        // readdir.
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(folder);
    errno = error;
    return result;
}

int PosixFileLayer::MakeFolder(const char *path)
{
    return ::mkdir(path, 0700);
}

int PosixFileLayer::StatPath(const char *path, struct stat &info)
{
    return ::lstat(path, &info);
}

mode_t KindOf(FileLayer &files, const std::string &path)
{
    struct stat info
    {};
    // No file type has S_IFMT bits of 0, so 0 is free to mean that the lookup failed.
    return files.StatPath(path.c_str(), info) == 0 ? info.st_mode & S_IFMT : 0;
}

namespace {

// A folder under that name, ENOTDIR when something else holds it.
bool IsFolder(const std::filesystem::path &path)
{
    struct stat info
    {};
    // stat follows links, so a link to a folder passes as a folder here, unlike in StatPath.
    if (::stat(path.c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode))
        return true;
    errno = ENOTDIR;
    return false;
}

// A folder just made survives a power cut only once its parent's entries are on the disk: else
// the cut could take it, and the backups and records made in it, away.
bool MadeDurable(FileLayer &files, const std::filesystem::path &folder)
{
    const std::filesystem::path parent = folder.parent_path();
    return files.SyncFolder(parent.empty() ? "." : parent.c_str()) == 0;
}

} // namespace

// Tries the deepest folder first and climbs only on ENOENT. With only "a" present, "a/b/c" fails,
// the recursion makes "a/b" and syncs "a", then "a/b/c" is made and "a/b" synced. A folder that
// already exists is accepted without a sync.
bool MakeFolders(FileLayer &files, const std::string &path)
{
    std::filesystem::path folder = std::filesystem::path(path).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path(); // "a/b/" is "a/b"
    if (files.MakeFolder(folder.c_str()) == 0)
        return MadeDurable(files, folder);
    if (errno == EEXIST)
        return IsFolder(folder);
    const std::filesystem::path parent = folder.parent_path();
    // The root is its own parent and a bare relative name has an empty one; both end the
    // recursion.
    if (errno != ENOENT || parent.empty() || parent == folder ||
        !MakeFolders(files, parent.string()))
        return false;
    if (files.MakeFolder(folder.c_str()) == 0)
        return MadeDurable(files, folder);
    // Another process may have made the folder between the two attempts, which is as good as
    // making it here.
    return errno == EEXIST && IsFolder(folder);
}

FileLayer &PosixFiles()
{
    static PosixFileLayer files;
    return files;
}

} // namespace savedata
