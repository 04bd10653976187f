#pragma once
// Tells whether a save file still holds what the editor last loaded or wrote, so that a save
// never puts old values over progress the game has written since.

#include "SaveFile.h"
#include "SaveImage.h"
#include "Sha256.h"

#include <optional>

namespace savedata {

// The digest of the whole file. A file too large to be a save is summed by its size, time
// and regions instead, so that an odd file never makes a load slow.
std::optional<FileDigest> DigestOf(SaveFile &file);

enum class DiskState {
    AsKnown,   // what the editor last loaded or wrote
    Changed,   // another program wrote it since
    Unreadable // gone or no longer a save file; the save itself will report it
};

DiskState CompareWithDisk(const SaveImage &image, FileLayer &files = PosixFiles());

} // namespace savedata
