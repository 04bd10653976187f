#include "SaveImage.h"

#include "Backup.h"
#include "Messages.h"
#include "SaveFile.h"
#include "SaveGuard.h"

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

// What the file's first bytes must read after a save: Block A, Block B with the fleet laid
// over it, then the Treasury.
struct ExpectedRegions
{
    std::vector<std::uint8_t> blocks;
    std::array<std::uint8_t, TreasurySize> treasury{};
};

ExpectedRegions Expected(const SaveImage &image)
{
    ExpectedRegions expected;
    expected.blocks.assign(image.BlockA().begin(), image.BlockA().end());
    expected.blocks.insert(expected.blocks.end(), image.BlockB().begin(), image.BlockB().end());
    std::copy(image.Fleet().begin(), image.Fleet().end(),
              expected.blocks.begin() + static_cast<std::ptrdiff_t>(FleetOffset - BlockAOffset));
    std::copy(image.Treasury().begin(), image.Treasury().end(), expected.treasury.begin());
    return expected;
}

bool ReadsBackAs(SaveFile &file, const ExpectedRegions &expected)
{
    std::vector<std::uint8_t> blocks(expected.blocks.size());
    std::array<std::uint8_t, TreasurySize> treasury{};
    return file.ReadAt(BlockAOffset, blocks) && file.ReadAt(TreasuryOffset, treasury) &&
           blocks == expected.blocks && treasury == expected.treasury;
}

} // namespace

TransferResult ReadBlocks(SaveImage &image, const std::string &path, FileLayer &files)
{
    if (!image.Allocated())
        return Failed(msg::ReadFailed);
    SaveFile file(files, path);
    if (!file.IsOpen())
        return Failed(msg::OpenFailed);
    if (!file.LooksLikeSave())
        return Failed(msg::ReadFailed);
    // What the file holds before and after the regions are read: if the game writes it in
    // between, the image would hold the old values while the guard knew the new ones.
    const std::optional<FileFingerprint> before = FingerprintOf(file);
    if (!before)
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
    std::optional<FileFingerprint> fingerprint;
    if (file.LooksLikeSave())
        fingerprint = FingerprintOf(file);
    if (!fingerprint || *fingerprint != *before)
        return Failed(msg::ReadFailed);
    file.Close(); // nothing was written, so a failed close loses nothing

    std::copy(blockA.begin(), blockA.end(), image.BlockA().begin());
    std::copy(blockB.begin(), blockB.end(), image.BlockB().begin());
    std::copy(treasury.begin(), treasury.end(), image.Treasury().begin());
    std::copy(fleet.begin(), fleet.end(), image.Fleet().begin());
    image.SaveFileName = path;
    image.SaveFileFingerprint = *fingerprint;
    return {true, {}, std::move(*fingerprint)};
}

TransferResult WriteBlocks(const SaveImage &image, const std::string &path, FileLayer &files,
                           const BackupPolicy *backup)
{
    if (!image.Allocated())
        return Failed(msg::WriteFailed);
    SaveFile file(files, path);
    if (!file.IsOpen())
        return Failed(msg::OpenFailed);
    // A file truncated or replaced since the load must not be extended or filled.
    if (!file.LooksLikeSave())
        return Failed(msg::WriteFailed);
    if (backup && !MakeBackup(file, path, *backup, std::chrono::system_clock::now()))
        return Failed(msg::BackupFailed);

    // The fleet lies inside Block B; writing it last leaves the fleet fields in the file.
    const std::array<std::pair<std::size_t, std::span<const std::uint8_t>>, 4> regions = {{
        {BlockAOffset, image.BlockA()},
        {BlockBOffset, image.BlockB()},
        {TreasuryOffset, image.Treasury()},
        {FleetOffset, image.Fleet()},
    }};
    for (const auto &[offset, bytes] : regions) {
        if (!file.WriteAt(offset, bytes))
            return Failed(msg::WriteFailed);
    }
    if (!file.Sync())
        return Failed(msg::WriteFailed);
    if (!ReadsBackAs(file, Expected(image)))
        return Failed(backup ? msg::VerifyFailed : msg::WriteFailed);
    // Size and time as they are after the write, so that the next save knows the file.
    std::optional<FileFingerprint> fingerprint;
    if (file.LooksLikeSave())
        fingerprint = FingerprintOf(file);
    if (!file.Close() || !fingerprint)
        return Failed(msg::WriteFailed);
    return {true, {}, std::move(*fingerprint)};
}

} // namespace savedata
