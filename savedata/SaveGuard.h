#pragma once
// Tells whether a save file still holds what the editor last loaded or wrote, so that a save
// never puts old values over progress the game has written since.

#include "savedata/SaveFile.h"
#include "savedata/SaveImage.h"

#include <optional>

namespace savedata {

// What identifies the file's content: the whole file, for anything the size of a save. A file
// too large to be one is known by its size, time and regions, so an odd file never makes a
// load slow.
std::optional<FileFingerprint> FingerprintOf(SaveFile &file);

// The file's whole content when the print holds it (files the size of a save), else nullopt.
std::optional<std::span<const std::uint8_t>> WholeContent(const FileFingerprint &print);

// The SHA-256 of the file's content when the print holds it whole, else nullopt.
std::optional<FileDigest> DigestOfContent(const FileFingerprint &print);

// The regions as the print holds them, for comparing with what a load read.
bool PrintAgreesWith(const FileFingerprint &print, std::span<const std::uint8_t> blocks,
                     std::span<const std::uint8_t> treasury);

enum class DiskState {
    AsKnown,   // what the editor last loaded or wrote, or left by a save of its own that failed
    Changed,   // another program wrote it since
    Unreadable // gone or no longer a save file; the save itself will report it
};

DiskState CompareWithDisk(const SaveImage &image, FileLayer &files = PosixFiles());

} // namespace savedata
