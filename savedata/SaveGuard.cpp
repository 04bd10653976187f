#include "savedata/SaveGuard.h"

#include "savedata/LittleEndian.h"

#include <algorithm>
#include <array>

namespace savedata {

namespace {

constexpr std::uint64_t LargestKeptWhole = 4ull << 20; // real saves are some 20 KiB

void AddNumber(FileFingerprint &print, std::uint64_t value)
{
    AppendLittleEndian(print, value);
}

bool AddRange(FileFingerprint &print, SaveFile &file, std::uint64_t offset, std::size_t size)
{
    const std::size_t start = print.size();
    print.resize(start + size);
    return file.ReadAt(offset, std::span(print).subspan(start));
}

} // namespace

namespace {

std::uint64_t SizeIn(const FileFingerprint &print)
{
    return print.size() < sizeof(std::uint64_t) ? 0 : ReadLE64(print);
}

} // namespace

std::optional<std::span<const std::uint8_t>> WholeContent(const FileFingerprint &print)
{
    const std::uint64_t size = SizeIn(print);
    if (size > LargestKeptWhole || print.size() != 8 + size)
        return std::nullopt;
    return std::span(print).subspan(8);
}

std::optional<FileDigest> DigestOfContent(const FileFingerprint &print)
{
    const auto whole = WholeContent(print);
    if (!whole)
        return std::nullopt;
    Sha256 sum;
    sum.Update(*whole);
    return sum.Finish();
}

bool PrintAgreesWith(const FileFingerprint &print, std::span<const std::uint8_t> blocks,
                     std::span<const std::uint8_t> treasury)
{
    const auto whole = WholeContent(print);
    // A large file's print: size, time, Block A and B, then the Treasury.
    const std::span<const std::uint8_t> held =
        whole ? *whole : std::span(print).subspan(std::min<std::size_t>(print.size(), 16));
    const std::size_t treasuryAt =
        whole ? TreasuryOffset : BlockASize + BlockBSize; // where the print keeps it
    if (held.size() < BlockASize + BlockBSize || held.size() < treasuryAt + TreasurySize)
        return false;
    return std::equal(blocks.begin(), blocks.end(), held.begin()) &&
           std::equal(treasury.begin(), treasury.end(), held.begin() + treasuryAt);
}

std::optional<FileFingerprint> FingerprintOf(SaveFile &file)
{
    FileFingerprint print;
    const std::uint64_t size = file.Size();
    AddNumber(print, size);
    bool read = false;
    if (size <= LargestKeptWhole) {
        read = AddRange(print, file, 0, static_cast<std::size_t>(size));
    } else {
        AddNumber(print, static_cast<std::uint64_t>(file.ModifiedNs()));
        read = AddRange(print, file, BlockAOffset, BlockASize + BlockBSize) &&
               AddRange(print, file, TreasuryOffset, TreasurySize);
    }
    if (!read)
        return std::nullopt;
    return print;
}

DiskState CompareWithDisk(const SaveImage &image, FileLayer &files)
{
    SaveFile file(files, image.SaveFileName, SaveFile::Access::ReadOnly);
    if (!file.IsOpen() || !file.LooksLikeSave())
        return DiskState::Unreadable;
    const std::optional<FileFingerprint> now = FingerprintOf(file);
    if (!now)
        return DiskState::Unreadable;
    const bool ours = *now == image.SaveFileFingerprint ||
                      (!image.UnfinishedFingerprint.empty() && *now == image.UnfinishedFingerprint);
    return ours ? DiskState::AsKnown : DiskState::Changed;
}

} // namespace savedata
