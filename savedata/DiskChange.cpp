/*
 * Fingerprints what the save's path holds now and compares that print with the ones kept in the
 * SaveImage. LookAtDisk returns early when no save is loaded, when the file does not open and when
 * no print can be taken. Past those steps seen is filled even if nothing differs, and the summary
 * is worked out only on a difference.
 */
#include "savedata/DiskChange.h"

#include "savedata/HistoryDiff.h"
#include "savedata/Messages.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveGuard.h"

#include <optional>
#include <span>

namespace savedata {

namespace {

bool IsOurs(const SaveImage &image, const FileFingerprint &print)
{
    // Without the emptiness test, an empty print would match an image that has no unfinished save.
    return print == image.SaveFileFingerprint ||
           (!image.UnfinishedFingerprint.empty() && print == image.UnfinishedFingerprint);
}

// Compared whole where both prints hold the whole file; a large file by its regions only.
std::string Summary(const FileFingerprint &known, const FileFingerprint &now)
{
    const auto before = WholeContent(known);
    const auto after = WholeContent(now);
    if (!before || !after)
        return "サイズ";
    return SummaryLine(CompareVersions(*before, before->size(), *after, after->size()));
}

} // namespace

DiskChange LookAtDisk(const SaveImage &image, FileLayer &files)
{
    DiskChange change;
    if (image.SaveFileName.empty())
        return change;
    SaveFile file(files, image.SaveFileName, SaveFile::Access::ReadOnly);
    if (!file.IsOpen()) {
        change.differs = true;
        change.summary = msg::why::Missing;
        return change;
    }
    std::optional<FileFingerprint> now;
    // Anything but a regular file leaves now empty and ends as ReadFailed below.
    if (file.IsRegular())
        now = FingerprintOf(file);
    if (!now) {
        change.differs = true;
        change.summary = msg::ReadFailed;
        return change;
    }
    change.seen = std::move(*now);
    change.differs = !IsOurs(image, change.seen);
    if (change.differs)
        change.summary = Summary(image.SaveFileFingerprint, change.seen);
    return change;
}

} // namespace savedata
