#pragma once
// Reads a small file from a prefix or a launcher's settings without ever writing or blocking.

#include <QByteArray>
#include <QString>

#include <optional>

namespace gamefolder {

// A real system.reg is a few megabytes; anything far larger is not one, nor a launcher's config.
inline constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

// The whole file, or nullopt when it cannot be opened, is not a regular file (a FIFO or a
// device would block or never end) or is larger than maxSize, even while it grows.
std::optional<QByteArray> ReadBoundedFile(const QString &path, qint64 maxSize = MaxFileSize);

} // namespace gamefolder
