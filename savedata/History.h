#pragma once
// The earlier versions of one save: the backups made before its writes, found again in the
// backup folder.

#include "savedata/FileLayer.h"
#include "savedata/Sha256.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace savedata {

struct BackupVersion
{
    std::filesystem::path path;
    std::chrono::system_clock::time_point made; // when the copy was made, from its name
    std::uint64_t size = 0;
};

// Every backup of the save at savePath, newest first. Copies of other saves, files the editor
// did not make and anything that is not a regular file are left out; a missing folder has none.
std::vector<BackupVersion> ListBackups(const std::filesystem::path &folder,
                                       const std::string &savePath,
                                       FileLayer &files = PosixFiles());

// A file's bytes for comparing, at most LargestCompared of them.
struct VersionBytes
{
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0; // the whole file's size
    bool Whole() const { return bytes.size() == size; }
};

inline constexpr std::uint64_t LargestCompared = 16ull << 20; // real saves are some 20 KiB

// The bytes of a file; nullopt when it cannot be read, a FIFO or device included.
std::optional<VersionBytes> ReadVersion(const std::string &path, FileLayer &files = PosixFiles());

// Whether a copy can be put back, decided before anything is asked.
enum class CopyCheck {
    Sound,     // its content matches the hash kept when it was made
    Unchecked, // no hash is known for it, but it looks like a save
    Gone,      // it cannot be read any more
    TooShort,  // it cannot hold a save's regions
    TooLarge,  // larger than any save
    NotASave,  // its bytes do not look like a save
    Damaged,   // its content no longer matches its hash
};

// indexed: the hash kept for the copy when it was made, if known.
CopyCheck CheckCopy(const std::optional<VersionBytes> &copy, const FileDigest *indexed);
constexpr bool Restorable(CopyCheck check)
{
    return check == CopyCheck::Sound || check == CopyCheck::Unchecked;
}
// The column's few words, and the sentence the detail pane and the messages give.
std::string_view CheckMark(CopyCheck check);
std::string_view CheckReason(CopyCheck check);

FileDigest DigestOf(std::span<const std::uint8_t> bytes);

} // namespace savedata
