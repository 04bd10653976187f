#pragma once
// The in-memory copy of one save file's four regions, and their transfer to and from it.

#include "savedata/FileLayer.h"
#include "savedata/Layout.h"
#include "savedata/Sha256.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace savedata {

// What the guard knows of a file's content: the whole of it for anything the size of a save;
// a file too large to be one by its size, modification time and regions, so that an odd file
// never makes a load slow.
struct FileFingerprint
{
    enum class Kind {
        None,    // nothing taken
        Whole,   // bytes: the whole file
        Regions, // bytes: Block A and B, then the Treasury
    };
    Kind kind = Kind::None;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0; // Regions only
    std::vector<std::uint8_t> bytes;

    bool empty() const { return kind == Kind::None; }
    void clear() { *this = FileFingerprint(); }
    bool operator==(const FileFingerprint &) const = default;
};

struct SaveImage
{
    std::unique_ptr<std::uint8_t[]> BusyoData;  // Block A
    std::unique_ptr<std::uint8_t[]> KyotenData; // Block B
    std::unique_ptr<std::uint8_t[]> ShikinData; // Treasury
    std::unique_ptr<std::uint8_t[]> GunsenData; // Fleet
    // The file the work areas were last loaded from; empty until a load succeeds.
    std::string SaveFileName;
    // What that file held when it was last loaded or written.
    FileFingerprint SaveFileFingerprint;
    // After a save of ours that failed part-way: what it left in the file, and the copy made
    // before it. A retry knows that state as its own and neither asks nor copies it again.
    FileFingerprint UnfinishedFingerprint;
    std::string UnfinishedBackup;
    // The SHA-256 of the file as first loaded in this run (a reload of the same file keeps
    // it): its copy is never pruned while the editor runs. Unknown for files of over 4 MiB.
    std::optional<FileDigest> FirstLoadedDigest;

    bool Allocated() const { return BusyoData && KyotenData && ShikinData && GunsenData; }

    std::span<std::uint8_t, BlockASize> BlockA() { return View<BlockASize>(BusyoData.get()); }
    std::span<std::uint8_t, BlockBSize> BlockB() { return View<BlockBSize>(KyotenData.get()); }
    std::span<std::uint8_t, TreasurySize> Treasury()
    {
        return View<TreasurySize>(ShikinData.get());
    }
    std::span<std::uint8_t, FleetSize> Fleet() { return View<FleetSize>(GunsenData.get()); }
    std::span<const std::uint8_t, BlockASize> BlockA() const
    {
        return View<BlockASize>(Const(BusyoData));
    }
    std::span<const std::uint8_t, BlockBSize> BlockB() const
    {
        return View<BlockBSize>(Const(KyotenData));
    }
    std::span<const std::uint8_t, TreasurySize> Treasury() const
    {
        return View<TreasurySize>(Const(ShikinData));
    }
    std::span<const std::uint8_t, FleetSize> Fleet() const
    {
        return View<FleetSize>(Const(GunsenData));
    }

private:
    template <std::size_t N, typename Byte>
    static std::span<Byte, N> View(Byte *area)
    {
        return std::span<Byte, N>(area, N);
    }
    static const std::uint8_t *Const(const std::unique_ptr<std::uint8_t[]> &area)
    {
        return area.get();
    }
};

// Record views into the work areas; index must be a valid record index.
std::span<std::uint8_t, BusyoRec::Size> BusyoRecord(SaveImage &image, std::size_t index);
std::span<const std::uint8_t, BusyoRec::Size> BusyoRecord(const SaveImage &image,
                                                          std::size_t index);
std::span<std::uint8_t, KyotenRec::Size> KyotenRecord(SaveImage &image, std::size_t index);
std::span<const std::uint8_t, KyotenRec::Size> KyotenRecord(const SaveImage &image,
                                                            std::size_t index);

// Allocates one work area; returns null on failure. The default gives zeroed memory.
using WorkAllocator = std::function<std::uint8_t *(std::size_t size)>;
std::uint8_t *AllocateZeroed(std::size_t size);

// Allocates the four work areas in region order, stopping at the first that fails.
bool AllocWork(SaveImage &image, const WorkAllocator &allocate = AllocateZeroed);
void FreeWork(SaveImage &image);

// Outcome of a transfer; message is one of msg:: when it failed.
struct TransferResult
{
    bool ok = false;
    std::string_view message;
    FileFingerprint fingerprint; // of the whole file, after a successful transfer
    explicit operator bool() const { return ok; }
};

struct BackupPolicy;

// Load: open the existing file for reading and writing, refuse anything that is not a
// regular file of at least MinimumFileSize bytes, read the four regions. Only a complete
// load changes the work areas and SaveFileName.
TransferResult ReadBlocks(SaveImage &image, const std::string &path,
                          FileLayer &files = PosixFiles());

// Save: copy the file to the backup folder when one is given, write the four regions in the
// order A, B, Treasury, Fleet into the existing file, never creating, extending or truncating
// it, flush it to disk and read the regions back to check them.
TransferResult WriteBlocks(const SaveImage &image, const std::string &path,
                           FileLayer &files = PosixFiles(), const BackupPolicy *backup = nullptr);

} // namespace savedata
