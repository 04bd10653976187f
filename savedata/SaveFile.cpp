/*
 * Wraps one descriptor from the file layer and turns seeks and partial transfers into whole reads
 * and writes. IsRegular, directly or through LooksLikeSave, has to succeed first, since Size,
 * ModifiedNs and the limits in DataExtent come from what it stores. Each transfer seeks once and
 * then relies on the descriptor's position moving on, so two transfers on one descriptor must not
 * overlap. ReadWholeFile runs the sequence end to end, and the destructor closes the file on each
 * way out.
 */
#include "savedata/SaveFile.h"

#include "savedata/Layout.h"
#include "savedata/RetryInterrupted.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace savedata {

namespace {

// O_NONBLOCK keeps a FIFO or device from hanging the open; regular files ignore it.
int OpenFlags(SaveFile::Access access)
{
    return (access == SaveFile::Access::ReadOnly ? O_RDONLY : O_RDWR) | O_NOCTTY | O_CLOEXEC |
           O_NONBLOCK;
}

} // namespace

SaveFile::SaveFile(FileLayer &files, const std::string &path, Access access)
    : files_(files), fd_(files.Open(path.c_str(), OpenFlags(access)))
{}

// The result of this close is dropped; a caller that has written calls Close() itself to learn of
// a failure.
SaveFile::~SaveFile()
{
    if (fd_ >= 0)
        files_.Close(fd_);
}

bool SaveFile::LooksLikeSave()
{
    // The order matters: IsRegular refreshes size_ before it is compared.
    return IsRegular() && size_ >= MinimumFileSize;
}

bool SaveFile::IsRegular()
{
    struct stat info
    {};
    // A failure here leaves the size and time of the previous check in place.
    if (files_.Stat(fd_, info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return false;
    size_ = static_cast<std::uint64_t>(info.st_size);
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    modifiedNs_ =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return true;
}

bool SaveFile::SeekTo(std::uint64_t offset)
{
    const auto target = static_cast<off_t>(offset);
    return files_.Seek(fd_, target) == target;
}

long long SaveFile::ReadSome(std::uint64_t offset, std::span<std::uint8_t> into)
{
    if (!SeekTo(offset))
        return -1;
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = RetryInterrupted(
            [&] { return files_.Read(fd_, into.data() + done, into.size() - done); });
        if (got < 0)
            return -1;
        // End of file is not an error: asking for 100 bytes when 60 remain returns 60.
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

bool SaveFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into)
{
    // Coming up short means the file ends inside the region.
    return ReadSome(offset, into) == static_cast<long long>(into.size());
}

bool SaveFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> from)
{
    if (!SeekTo(offset))
        return false;
    while (!from.empty()) {
        const ssize_t put =
            RetryInterrupted([&] { return files_.Write(fd_, from.data(), from.size()); });
        if (put == 0)
            errno = EIO; // a write that moves nothing would otherwise be asked again forever
        if (put <= 0)
            return false;
        // A short write goes on from where it stopped: 200 of 512 bytes put leaves 312 for the
        // next turn. A failure after that leaves the first 200 in the file.
        from = from.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

SaveFile::DataRun SaveFile::DataExtent(std::uint64_t offset)
{
    using Kind = DataRun::Kind;
    const off_t data = files_.SeekExtent(fd_, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        if (errno != ENXIO)
            return {Kind::Unknown};
        // ENXIO: no data up to the end. A trailing hole, or the file was cut short.
        const auto now = CurrentSize();
        if (!now || *now < size_)
            return {Kind::Shrunk};
        return {Kind::Found, size_, size_};
    }
    const off_t hole = files_.SeekExtent(fd_, data, SEEK_HOLE);
    // This also catches a failed hole search, whose negative result is below data.
    if (hole < data)
        return {Kind::Unknown};
    // The file may have grown since it was measured: with size_ 20000, a hole found at 24576 is
    // reported as 20000.
    const auto clamp = [this](off_t at) { return std::min(static_cast<std::uint64_t>(at), size_); };
    return {Kind::Found, clamp(data), clamp(hole)};
}

std::optional<std::uint64_t> SaveFile::CurrentSize()
{
    struct stat info
    {};
    if (files_.Stat(fd_, info) != 0 || info.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool SaveFile::Truncate(std::uint64_t size)
{
    return files_.Truncate(fd_, static_cast<off_t>(size)) == 0;
}

bool SaveFile::Lock()
{
    return files_.Lock(fd_) == 0;
}

bool SaveFile::Sync()
{
    return files_.Sync(fd_) == 0;
}

bool SaveFile::Close()
{
    const int fd = fd_;
    // Cleared before closing, so that the destructor does not close the same number again, even
    // when this close fails.
    fd_ = -1;
    return files_.Close(fd) == 0;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(FileLayer &files, const std::string &path,
                                                       std::uint64_t largest)
{
    SaveFile file(files, path, SaveFile::Access::ReadOnly);
    if (!file.IsOpen() || !file.IsRegular())
        return std::nullopt;
    // Checked before the buffer is allocated, so the limit also bounds the memory used. An empty
    // file passes and gives an empty vector, not nullopt.
    if (file.Size() > largest) {
        errno = EFBIG;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    if (!file.ReadAt(0, bytes))
        return std::nullopt;
    return bytes;
}

} // namespace savedata
