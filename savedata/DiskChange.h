#pragma once
// What the loaded save holds on disk now, against what the editor last loaded or wrote: the
// file watcher's look and the overwrite question's words.

#include "savedata/FileLayer.h"
#include "savedata/SaveImage.h"

#include <string>

namespace savedata {

struct DiskChange
{
    // The file holds other content than the editor last loaded or wrote (a save of ours that
    // failed part-way counts as ours). A file gone or unreadable differs too.
    bool differs = false;
    // What the file holds now, as the load's guard keeps it; empty when it cannot be read.
    FileFingerprint seen;
    // What changed, in the history's words: "武将 3 / 資金", or why the file cannot be read.
    std::string summary;
};

DiskChange LookAtDisk(const SaveImage &image, FileLayer &files = PosixFiles());

} // namespace savedata
