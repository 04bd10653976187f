#pragma once
// Reads a registry file from a Wine prefix without ever writing to it or blocking on it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace gamefolder {

// A real system.reg is a few megabytes; anything far larger is not one.
inline constexpr std::size_t MaxRegistryFileSize = 64 * 1024 * 1024;

// The whole file, or nullopt when it cannot be opened, is not a regular file (a FIFO or a
// device would block or never end) or is larger than maxSize.
std::optional<std::string> ReadRegistryFile(const std::filesystem::path &file,
                                            std::size_t maxSize = MaxRegistryFileSize);

} // namespace gamefolder
