#include "RegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gamefolder {

namespace {

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until end of file. The file may grow while Wine rewrites it, so reading stops with
// failure once more than maxSize bytes have come.
std::optional<std::string> ReadAll(int fd, std::size_t sizeHint, std::size_t maxSize)
{
    std::string text;
    text.resize(std::min(sizeHint, maxSize) + 1);
    std::size_t used = 0;
    while (true) {
        if (used == text.size()) {
            if (used > maxSize) {
                return std::nullopt;
            }
            text.resize(std::min(used * 2, maxSize + 1));
        }
        const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    if (used > maxSize) {
        return std::nullopt;
    }
    text.resize(used);
    return text;
}

} // namespace

std::optional<std::string> ReadRegistryFile(const std::filesystem::path &file, std::size_t maxSize)
{
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat info
    {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        return std::nullopt;
    }
    return ReadAll(fd.get(), static_cast<std::size_t>(info.st_size), maxSize);
}

} // namespace gamefolder
