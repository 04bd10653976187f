#include "SaveGuard.h"

#include <array>
#include <vector>

namespace savedata {

namespace {

constexpr std::uint64_t LargestDigestedWhole = 4ull << 20; // real saves are some 20 KiB

void AddNumber(Sha256 &sum, std::uint64_t value)
{
    std::array<std::uint8_t, 8> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    sum.Update(bytes);
}

bool AddRange(Sha256 &sum, SaveFile &file, std::uint64_t offset, std::uint64_t size)
{
    std::vector<std::uint8_t> chunk(64 * 1024);
    while (size > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, chunk.size()));
        const long long got = file.ReadSome(offset, std::span(chunk).first(want));
        if (got <= 0)
            return false;
        sum.Update(std::span(chunk).first(static_cast<std::size_t>(got)));
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

std::optional<FileDigest> DigestOf(SaveFile &file)
{
    Sha256 sum;
    const std::uint64_t size = file.Size();
    AddNumber(sum, size);
    if (size <= LargestDigestedWhole) {
        if (!AddRange(sum, file, 0, size))
            return std::nullopt;
        return sum.Finish();
    }
    AddNumber(sum, static_cast<std::uint64_t>(file.ModifiedNs()));
    if (!AddRange(sum, file, BlockAOffset, BlockASize + BlockBSize) ||
        !AddRange(sum, file, TreasuryOffset, TreasurySize))
        return std::nullopt;
    return sum.Finish();
}

DiskState CompareWithDisk(const SaveImage &image, FileLayer &files)
{
    SaveFile file(files, image.SaveFileName, SaveFile::Access::ReadOnly);
    if (!file.IsOpen() || !file.LooksLikeSave())
        return DiskState::Unreadable;
    const std::optional<FileDigest> now = DigestOf(file);
    if (!now)
        return DiskState::Unreadable;
    return *now == image.SaveFileDigest ? DiskState::AsKnown : DiskState::Changed;
}

} // namespace savedata
