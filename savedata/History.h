#pragma once
// The earlier versions of one save: the backups made before its writes, found again in the
// backup folder.

#include "savedata/FileLayer.h"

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

} // namespace savedata
