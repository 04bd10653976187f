#include "SaveImage.h"

#include "Messages.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <vector>

namespace savedata {

std::span<std::uint8_t, BusyoRec::Size> BusyoRecord(SaveImage &image, std::size_t index)
{
    return image.BlockA().subspan(index * BusyoRec::Size).first<BusyoRec::Size>();
}

std::span<const std::uint8_t, BusyoRec::Size> BusyoRecord(const SaveImage &image, std::size_t index)
{
    return image.BlockA().subspan(index * BusyoRec::Size).first<BusyoRec::Size>();
}

std::span<std::uint8_t, KyotenRec::Size> KyotenRecord(SaveImage &image, std::size_t index)
{
    return image.BlockB().subspan(index * KyotenRec::Size).first<KyotenRec::Size>();
}

std::span<const std::uint8_t, KyotenRec::Size> KyotenRecord(const SaveImage &image,
                                                            std::size_t index)
{
    return image.BlockB().subspan(index * KyotenRec::Size).first<KyotenRec::Size>();
}

std::uint8_t *AllocateZeroed(std::size_t size)
{
    return new (std::nothrow) std::uint8_t[size]();
}

bool AllocWork(SaveImage &image, const WorkAllocator &allocate)
{
    const auto take = [&](std::unique_ptr<std::uint8_t[]> &area, std::size_t size) {
        area.reset(allocate(size));
        return area != nullptr;
    };
    return take(image.BusyoData, BlockASize) && take(image.KyotenData, BlockBSize) &&
           take(image.ShikinData, TreasurySize) && take(image.GunsenData, FleetSize);
}

void FreeWork(SaveImage &image)
{
    image.BusyoData.reset();
    image.KyotenData.reset();
    image.ShikinData.reset();
    image.GunsenData.reset();
}

namespace {

// One region: where it sits in the file and its bytes.
struct Region
{
    std::size_t offset;
    std::span<std::uint8_t> bytes;
};

struct ConstRegion
{
    std::size_t offset;
    std::span<const std::uint8_t> bytes;
};

// O_NONBLOCK keeps a FIFO or device from hanging the open; regular files ignore it.
constexpr int SaveFileOpenFlags = O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

class OpenFile
{
public:
    OpenFile(FileLayer &files, const std::string &path)
        : files_(files), fd_(files.Open(path.c_str(), SaveFileOpenFlags))
    {}
    ~OpenFile()
    {
        if (fd_ >= 0)
            files_.Close(fd_);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    // A save file is a regular file that reaches at least to the Treasury's last byte.
    bool LooksLikeSave()
    {
        struct stat info
        {};
        return files_.Stat(fd_, info) == 0 && S_ISREG(info.st_mode) &&
               info.st_size >= static_cast<off_t>(MinimumFileSize);
    }

    bool ReadAt(std::size_t offset, std::span<std::uint8_t> into)
    {
        if (!SeekTo(offset))
            return false;
        while (!into.empty()) {
            const ssize_t got = files_.Read(fd_, into.data(), into.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false; // an error, or the file ends inside the region
            into = into.subspan(static_cast<std::size_t>(got));
        }
        return true;
    }

    bool WriteAt(std::size_t offset, std::span<const std::uint8_t> from)
    {
        if (!SeekTo(offset))
            return false;
        while (!from.empty()) {
            const ssize_t put = files_.Write(fd_, from.data(), from.size());
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            from = from.subspan(static_cast<std::size_t>(put));
        }
        return true;
    }

    bool Sync() { return files_.Sync(fd_) == 0; }

    // Closes now and tells whether the close succeeded; a failed close can lose a write.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return files_.Close(fd) == 0;
    }

private:
    bool SeekTo(std::size_t offset)
    {
        const auto target = static_cast<off_t>(offset);
        return files_.Seek(fd_, target) == target;
    }

    FileLayer &files_;
    int fd_;
};

TransferResult Failed(std::string_view message)
{
    return {false, message};
}

} // namespace

TransferResult ReadBlocks(SaveImage &image, const std::string &path, FileLayer &files)
{
    if (!image.Allocated())
        return Failed(msg::ReadFailed);
    OpenFile file(files, path);
    if (!file.IsOpen())
        return Failed(msg::OpenFailed);
    if (!file.LooksLikeSave())
        return Failed(msg::ReadFailed);

    // Read into scratch areas first, so a failed load leaves the image as it was.
    std::vector<std::uint8_t> blockA(BlockASize), blockB(BlockBSize);
    std::array<std::uint8_t, TreasurySize> treasury{};
    std::array<std::uint8_t, FleetSize> fleet{};
    const std::array<Region, 4> regions = {{
        {BlockAOffset, blockA},
        {BlockBOffset, blockB},
        {TreasuryOffset, treasury},
        {FleetOffset, fleet},
    }};
    for (const Region &region : regions) {
        if (!file.ReadAt(region.offset, region.bytes))
            return Failed(msg::ReadFailed);
    }
    file.Close(); // nothing was written, so a failed close loses nothing

    std::copy(blockA.begin(), blockA.end(), image.BlockA().begin());
    std::copy(blockB.begin(), blockB.end(), image.BlockB().begin());
    std::copy(treasury.begin(), treasury.end(), image.Treasury().begin());
    std::copy(fleet.begin(), fleet.end(), image.Fleet().begin());
    image.SaveFileName = path;
    return {true, {}};
}

TransferResult WriteBlocks(const SaveImage &image, const std::string &path, FileLayer &files)
{
    if (!image.Allocated())
        return Failed(msg::WriteFailed);
    OpenFile file(files, path);
    if (!file.IsOpen())
        return Failed(msg::OpenFailed);
    // A file truncated or replaced since the load must not be extended or filled.
    if (!file.LooksLikeSave())
        return Failed(msg::WriteFailed);

    // The fleet lies inside Block B; writing it last leaves the fleet fields in the file.
    const std::array<ConstRegion, 4> regions = {{
        {BlockAOffset, image.BlockA()},
        {BlockBOffset, image.BlockB()},
        {TreasuryOffset, image.Treasury()},
        {FleetOffset, image.Fleet()},
    }};
    for (const ConstRegion &region : regions) {
        if (!file.WriteAt(region.offset, region.bytes))
            return Failed(msg::WriteFailed);
    }
    if (!file.Sync() || !file.Close())
        return Failed(msg::WriteFailed);
    return {true, {}};
}

} // namespace savedata
