#pragma once
// Reads a registry file from a Wine prefix without ever writing to it or blocking on it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gamefolder {

// A real system.reg is a few megabytes; anything far larger is not one.
inline constexpr std::size_t MaxRegistryFileSize = 64 * 1024 * 1024;

// The file is read through a buffer of this size; a longer line makes it grow.
inline constexpr std::size_t RegistryReadBufferSize = 64 * 1024;

// The whole file, or nullopt when it cannot be opened, is not a regular file (a FIFO or a
// device would block or never end) or is larger than maxSize.
std::optional<std::string> ReadRegistryFile(const std::filesystem::path &file,
                                            std::size_t maxSize = MaxRegistryFileSize);

// Passes the file's text to `take` in pieces that end with a line break (the last one at the
// end of the file) until it returns false, without holding the whole file in memory. Returns
// false where ReadRegistryFile gives nullopt, even when that shows only after some text was
// taken (a file that grows while Wine rewrites it): the caller must then forget what it read.
bool ReadRegistryText(const std::filesystem::path &file,
                      const std::function<bool(std::string_view lines)> &take,
                      std::size_t maxSize = MaxRegistryFileSize,
                      std::size_t bufferSize = RegistryReadBufferSize);

} // namespace gamefolder
