#pragma once
// Turns a Windows path from the registry into the folder Wine would open.

#include <QString>

#include <optional>

namespace gamefolder {

// "X:\a\b" becomes the target of <prefix>/dosdevices/x: (only that link resolved, so the path
// reads as the player's folders name it) followed by the parts, each with its exact name when
// that exists and otherwise the first case-insensitive match in its folder in name order.
// "\" and "/" both separate parts; empty parts are skipped. nullopt when the drive link or a
// part is missing, for paths without a drive letter (UNC, relative, "X:relative") and for "."
// and ".." parts, which would let registry text lead out of the drive.
std::optional<QString> MapWindowsPath(const QString &prefix, const QString &windowsPath);

} // namespace gamefolder
