#include "SaveGuard.h"

#include <array>

namespace savedata {

namespace {

constexpr std::uint64_t LargestKeptWhole = 4ull << 20; // real saves are some 20 KiB

void AddNumber(FileFingerprint &print, std::uint64_t value)
{
    for (std::size_t i = 0; i < 8; ++i)
        print.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool AddRange(FileFingerprint &print, SaveFile &file, std::uint64_t offset, std::size_t size)
{
    const std::size_t start = print.size();
    print.resize(start + size);
    return file.ReadAt(offset, std::span(print).subspan(start));
}

} // namespace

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
    return *now == image.SaveFileFingerprint ? DiskState::AsKnown : DiskState::Changed;
}

} // namespace savedata
