#include "savedata/SaveCommand.h"

#include "savedata/Messages.h"

namespace savedata {

namespace {

// UnfinishedFingerprint is empty while no failed save is on record, and then nothing counts as
// ours.
bool IsOurUnfinished(const SaveImage &image, const std::optional<FileFingerprint> &holds)
{
    return holds && !image.UnfinishedFingerprint.empty() && *holds == image.UnfinishedFingerprint;
}

} // namespace

SaveRun::SaveRun(SaveImage &image, const TreasuryFleetFields &fields, FileLayer &files,
                 const BackupPolicy *backup)
    : image_(image)
{
    // Without a name no load has succeeded; pipeline_ stays empty, which Finish reports as
    // NothingLoaded.
    if (image.SaveFileName.empty())
        return;
    ApplyTreasuryFleetFields(image, fields);
    pipeline_.emplace(files, image.SaveFileName, backup);
}

bool SaveRun::ChangedOutside() const
{
    if (!pipeline_ || !pipeline_->Holds() || pipeline_->Size() < MinimumFileSize)
        return false; // gone, unreadable or cut short: Finish reports it
    const FileFingerprint &holds = *pipeline_->Holds();
    return holds != image_.SaveFileFingerprint && !IsOurUnfinished(image_, pipeline_->Holds());
}

WriteResult SaveRun::Finish()
{
    if (!pipeline_)
        return WriteResult{};
    // A retry after our own failure: the copy made before the first attempt holds the state
    // before the save; the half-written file is not copied over it.
    const std::filesystem::path reuse = IsOurUnfinished(image_, pipeline_->Holds())
                                            ? std::filesystem::path(image_.UnfinishedBackup)
                                            : std::filesystem::path();
    // Overwriting what the game wrote since the load: the copy made first is its version.
    const BackupOrigin origin =
        ChangedOutside() ? BackupOrigin::GamesVersion : BackupOrigin::BeforeSave;
    WriteResult written = WriteRegions(*pipeline_, image_, reuse, origin);
    written.backupOrigin = origin;
    if (written) {
        image_.SaveFileFingerprint = std::move(written.fingerprint);
        image_.UnfinishedFingerprint.clear();
        image_.UnfinishedBackup.clear();
        written.message = msg::Written;
        return written;
    }
    if (!written.fingerprint.empty() && written.fingerprint != image_.SaveFileFingerprint) {
        image_.UnfinishedFingerprint = std::move(written.fingerprint);
        if (!written.backup.empty())
            image_.UnfinishedBackup = written.backup.string();
    }
    return written;
}

WriteResult SaveCommand(SaveImage &image, const TreasuryFleetFields &fields, FileLayer &files,
                        const BackupPolicy *backup)
{
    SaveRun run(image, fields, files, backup);
    return run.Finish();
}

} // namespace savedata
