#pragma once
// Turns a Windows path from the registry into the Unix path Wine would open.

#include <filesystem>
#include <optional>
#include <string_view>

namespace gamefolder {

// "X:\a\b" becomes <prefix>/dosdevices/x:/a/b, each part taken with its exact name when that
// exists and otherwise with the first case-insensitive match in its folder (first in byte
// order, so the answer does not depend on the order the folder lists its entries).
// "\" and "/" both separate parts and empty parts are skipped. nullopt when the drive link or
// a part does not exist, for paths without a drive letter (UNC, relative, "X:relative") and
// for "." and ".." parts, which would let registry text lead out of the drive.
std::optional<std::filesystem::path> MapWindowsPath(const std::filesystem::path &prefix,
                                                    std::string_view windowsPath);

} // namespace gamefolder
