#include "RegistryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// read(2), tried again when a signal interrupts it.
ssize_t ReadSome(int fd, char *to, std::size_t room)
{
    while (true) {
        const ssize_t got = ::read(fd, to, room);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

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
        const ssize_t got = ReadSome(fd, text.data() + used, text.size() - used);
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

// O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
int OpenForReading(const std::filesystem::path &file)
{
    return ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// The size of the regular file behind fd, or nullopt for anything else or a larger one.
std::optional<std::size_t> RegularFileSize(const FileDescriptor &fd, std::size_t maxSize)
{
    struct stat info
    {};
    if (!fd.IsOpen() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > maxSize) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(info.st_size);
}

// Hands over the whole lines among the bytes read so far and keeps the unfinished last one at
// the front of the buffer, which grows while that line fills more than half of it.
class LineFeeder
{
public:
    LineFeeder(const std::function<bool(std::string_view)> &take, std::size_t bufferSize,
               std::size_t maxSize)
        : take_(take), buffer_(std::max<std::size_t>(bufferSize, 1)), maxSize_(maxSize)
    {}

    // Where the next read goes; never empty.
    char *Room()
    {
        if (kept_ > buffer_.size() / 2 && buffer_.size() <= maxSize_) {
            // Up to one byte more than any file allowed; kept_ is at most maxSize_.
            buffer_.resize(std::min(buffer_.size() * 2, maxSize_ + 1));
        }
        return buffer_.data() + kept_;
    }
    std::size_t RoomSize() const { return buffer_.size() - kept_; }

    void Arrived(std::size_t count)
    {
        if (!taking_) {
            return; // only counting the bytes now
        }
        const std::string_view arrived(buffer_.data() + kept_, count);
        const std::size_t lastNewline = arrived.rfind('\n');
        if (lastNewline == std::string_view::npos) {
            kept_ += count;
            return;
        }
        const std::size_t complete = kept_ + lastNewline + 1;
        taking_ = take_(std::string_view(buffer_.data(), complete));
        kept_ = taking_ ? kept_ + count - complete : 0;
        std::memmove(buffer_.data(), buffer_.data() + complete, kept_);
    }

    void EndOfFile()
    {
        if (taking_ && kept_ > 0) {
            take_(std::string_view(buffer_.data(), kept_)); // a last line without its LF
        }
        kept_ = 0;
    }

private:
    const std::function<bool(std::string_view)> &take_;
    std::vector<char> buffer_;
    std::size_t maxSize_;
    std::size_t kept_ = 0; // bytes of the unfinished line at the front of buffer_
    bool taking_ = true;
};

} // namespace

std::optional<std::string> ReadRegistryFile(const std::filesystem::path &file, std::size_t maxSize)
{
    const FileDescriptor fd(OpenForReading(file));
    const auto size = RegularFileSize(fd, maxSize);
    if (!size) {
        return std::nullopt;
    }
    return ReadAll(fd.get(), *size, maxSize);
}

bool ReadRegistryText(const std::filesystem::path &file,
                      const std::function<bool(std::string_view lines)> &take, std::size_t maxSize,
                      std::size_t bufferSize)
{
    const FileDescriptor fd(OpenForReading(file));
    if (!RegularFileSize(fd, maxSize)) {
        return false;
    }
    LineFeeder feeder(take, bufferSize, maxSize);
    std::size_t total = 0;
    while (true) {
        char *room = feeder.Room();
        const ssize_t got = ReadSome(fd.get(), room, feeder.RoomSize());
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        // Past the limit the file is refused as a whole, even after a stop.
        total += static_cast<std::size_t>(got);
        if (total > maxSize) {
            return false;
        }
        feeder.Arrived(static_cast<std::size_t>(got));
    }
    feeder.EndOfFile();
    return true;
}

} // namespace gamefolder
