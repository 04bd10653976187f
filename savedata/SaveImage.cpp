#include "savedata/SaveImage.h"

#include "savedata/Backup.h"
#include "savedata/Messages.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveGuard.h"
#include "savedata/SavePipeline.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <utility>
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

TransferResult Failed(std::string_view message)
{
    return {false, message, {}};
}

} // namespace

namespace {

// The four regions of one reading, beside the whole-file reading the guard keeps. Block B
// follows Block A in the file, so both are read into one buffer, each at its own place.
struct Reading
{
    std::vector<std::uint8_t> blocks = std::vector<std::uint8_t>(BlockASize + BlockBSize);
    std::array<std::uint8_t, TreasurySize> treasury{};
    std::array<std::uint8_t, FleetSize> fleet{};
    FileFingerprint fingerprint;

    std::span<std::uint8_t> BlockA() { return std::span(blocks).first(BlockASize); }
    std::span<std::uint8_t> BlockB() { return std::span(blocks).subspan(BlockASize); }
};

enum class ReadStatus { Taken, Refused, Disagrees };

// Both readings must hold the same bytes: if the game writes the file in between, the image
// would hold the old values while the guard knew the new ones.
bool Agrees(const Reading &reading)
{
    const std::vector<std::uint8_t> &blocks = reading.blocks;
    return PrintAgreesWith(reading.fingerprint, blocks, reading.treasury) &&
           std::equal(reading.fleet.begin(), reading.fleet.end(),
                      blocks.begin() + static_cast<std::ptrdiff_t>(FleetOffset - BlockAOffset));
}

ReadStatus ReadOnce(SaveFile &file, Reading &reading)
{
    if (!file.LooksLikeSave())
        return ReadStatus::Refused;
    const std::optional<FileFingerprint> before = FingerprintOf(file);
    if (!before)
        return ReadStatus::Refused;
    // Positions, sizes and order as the file format fixes them.
    const std::array<Region, 4> regions = {{
        {BlockAOffset, reading.BlockA()},
        {BlockBOffset, reading.BlockB()},
        {TreasuryOffset, reading.treasury},
        {FleetOffset, reading.fleet},
    }};
    for (const Region &region : regions) {
        if (!file.ReadAt(region.offset, region.bytes))
            return ReadStatus::Refused;
    }
    std::optional<FileFingerprint> after;
    if (file.LooksLikeSave())
        after = FingerprintOf(file);
    if (!after)
        return ReadStatus::Refused;
    reading.fingerprint = std::move(*after);
    return reading.fingerprint == *before && Agrees(reading) ? ReadStatus::Taken
                                                             : ReadStatus::Disagrees;
}

} // namespace

TransferResult ReadBlocks(SaveImage &image, const std::string &path, FileLayer &files)
{
    if (!image.Allocated())
        return Failed(msg::ReadFailed);
    SaveFile file(files, path);
    if (!file.IsOpen())
        return Failed(msg::OpenFailed);
    // Read into scratch areas first, so a failed load leaves the image as it was. A file
    // written meanwhile is read once more, then refused.
    Reading reading;
    ReadStatus status = ReadOnce(file, reading);
    if (status == ReadStatus::Disagrees)
        status = ReadOnce(file, reading);
    if (status != ReadStatus::Taken)
        return Failed(msg::ReadFailed);
    file.Close(); // nothing was written, so a failed close loses nothing

    std::ranges::copy(reading.BlockA(), image.BlockA().begin());
    std::ranges::copy(reading.BlockB(), image.BlockB().begin());
    std::copy(reading.treasury.begin(), reading.treasury.end(), image.Treasury().begin());
    std::copy(reading.fleet.begin(), reading.fleet.end(), image.Fleet().begin());
    if (path != image.SaveFileName || !image.FirstLoadedDigest)
        image.FirstLoadedDigest = DigestOfContent(reading.fingerprint);
    image.SaveFileName = path;
    image.SaveFileFingerprint = reading.fingerprint;
    image.UnfinishedFingerprint.clear();
    image.UnfinishedBackup.clear();
    return {true, {}, std::move(reading.fingerprint)};
}

TransferResult WriteBlocks(const SaveImage &image, const std::string &path, FileLayer &files,
                           const BackupPolicy *backup)
{
    SavePipeline pipeline(files, path, backup);
    WriteResult written = WriteRegions(pipeline, image);
    return {bool(written), written.message, std::move(written.fingerprint)};
}

} // namespace savedata
