/*
 * Reduces an open save file to a fingerprint and answers questions from it: whether the disk still
 * matches the image, whether separately read regions agree with it, and what its digest is. The
 * print's kind decides the layout of its bytes, so the readers here check the kind before using
 * them. Size and time come from the SaveFile, so LooksLikeSave() or IsRegular() must run before
 * FingerprintOf.
 */
#include "savedata/SaveGuard.h"

#include <algorithm>
#include <array>

namespace savedata {

namespace {

constexpr std::uint64_t LargestKeptWhole = 4ull << 20; // real saves are some 20 KiB

bool AddRange(std::vector<std::uint8_t> &bytes, SaveFile &file, std::uint64_t offset,
              std::size_t size)
{
    const std::size_t start = bytes.size();
    bytes.resize(start + size);
    return file.ReadAt(offset, std::span(bytes).subspan(start));
}

} // namespace

std::optional<std::span<const std::uint8_t>> WholeContent(const FileFingerprint &print)
{
    if (print.kind != FileFingerprint::Kind::Whole)
        return std::nullopt;
    // A view into print's own bytes: it must not outlive the print or a change to it.
    return std::span(print.bytes);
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
    using Kind = FileFingerprint::Kind;
    const std::span<const std::uint8_t> held = print.bytes;
    // Where the print keeps the Treasury: at its place in the file, or behind Block B.
    const std::size_t treasuryAt =
        print.kind == Kind::Whole ? TreasuryOffset : BlockASize + BlockBSize;
    // Keeps both comparisons below inside held, provided the caller's spans are no longer than the
    // regions.
    if (print.kind == Kind::None || held.size() < BlockASize + BlockBSize ||
        held.size() < treasuryAt + TreasurySize)
        return false;
    return std::equal(blocks.begin(), blocks.end(), held.begin()) &&
           std::equal(treasury.begin(), treasury.end(), held.begin() + treasuryAt);
}

std::optional<FileFingerprint> FingerprintOf(SaveFile &file)
{
    FileFingerprint print;
    print.size = file.Size();
    bool read = false;
    // A file of exactly 4194304 bytes is still kept whole; one byte more and only its regions are.
    if (print.size <= LargestKeptWhole) {
        print.kind = FileFingerprint::Kind::Whole;
        read = AddRange(print.bytes, file, 0, static_cast<std::size_t>(print.size));
    } else {
        print.kind = FileFingerprint::Kind::Regions;
        // Left 0 for a whole print, since equality compares this field too: rewriting identical
        // bytes then doesn't count as a change.
        print.modifiedNs = file.ModifiedNs();
        // The Fleet needs no range of its own because it lies within the blocks.
        read = AddRange(print.bytes, file, BlockAOffset, BlockASize + BlockBSize) &&
               AddRange(print.bytes, file, TreasuryOffset, TreasurySize);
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
