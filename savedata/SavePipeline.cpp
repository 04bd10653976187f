#include "savedata/SavePipeline.h"

#include "savedata/Messages.h"
#include "savedata/SaveGuard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// Whether every byte of now is its old one or one the regions write there: all a write of
// ours can leave, with zeros where a cut file was extended by it. Anything else another
// program wrote while the save ran.
bool OnlyOldAndNew(std::span<const std::uint8_t> old, std::span<const std::uint8_t> now,
                   const std::vector<WrittenRegion> &regions)
{
    OldOrNew check(regions, now.size() != old.size());
    return check.Allows(0, now, old.first(std::min(old.size(), now.size())));
}

} // namespace

std::string_view ReasonFor(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return msg::why::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS:
        return msg::why::NoPermission;
    case ENOENT:
        return msg::why::Missing;
    case EWOULDBLOCK:
        return msg::why::Busy;
    case EIO:
        return msg::why::DiskError;
    default:
        return msg::why::Unknown;
    }
}

WriteResult Refused(std::string_view message, std::string_view reason)
{
    WriteResult result;
    result.outcome = SaveOutcome::Failed;
    result.message = message;
    result.reason = reason;
    return result;
}

SavePipeline::SavePipeline(FileLayer &files, const std::string &path, const BackupPolicy *policy)
    : files_(files), path_(path), policy_(policy), file_(files, path)
{
    openError_ = file_.IsOpen() ? 0 : errno;
    if (!file_.IsOpen())
        return;
    errno = 0; // a file that is no regular one, or ends early, sets none
    if (file_.IsRegular())
        holds_ = FingerprintOf(file_);
    if (!holds_)
        holdsError_ = errno;
}

WriteResult SavePipeline::Failure(std::string_view message, std::string_view reason) const
{
    WriteResult result = Refused(message, reason);
    result.backup = backup_;
    result.backupOrigin = origin_;
    return result;
}

WriteResult SavePipeline::Success(FileFingerprint print) const
{
    WriteResult result;
    result.outcome = SaveOutcome::Written;
    result.backup = backup_;
    result.backupOrigin = origin_;
    result.fingerprint = std::move(print);
    return result;
}

// Same size, same content, on the same descriptor: what the backup copied is what the writes
// change. A call that fails says so, rather than taking the disk's error for a change.
SavePipeline::Look SavePipeline::StillAsTaken()
{
    const std::uint64_t size = file_.Size();
    errno = 0;
    const auto now = file_.CurrentSize();
    if (!now)
        return Look::Failed;
    if (*now != size)
        return Look::Changed;
    if (!file_.IsRegular())
        return errno != 0 ? Look::Failed : Look::Changed;
    const std::optional<FileFingerprint> print = FingerprintOf(file_);
    if (!print) // an error, or the file ended early
        return errno != 0 ? Look::Failed : Look::Changed;
    return print == holds_ ? Look::Same : Look::Changed;
}

std::string_view SavePipeline::ChangedReason(Look look, int error) const
{
    return look == Look::Failed ? ReasonFor(error) : msg::why::ChangedDuring;
}

void SavePipeline::Drop()
{
    if (journal_ && !keepsRecord_)
        journal_->Clear();
}

WriteResult SavePipeline::PartWay(std::string_view message, std::string_view reason,
                                  std::optional<FileFingerprint> now)
{
    const int error = errno;
    Index(); // after the writes: their calls come first
    WriteResult result = Failure(message, reason);
    if (!now && file_.IsRegular())
        now = FingerprintOf(file_);
    if (now && (now == holds_ || WrittenByAnother(*now))) {
        // Nothing of ours is left alone in the file: nothing to put back over it, and what it
        // holds is not ours, so the next save asks about it and copies it. A put-back's
        // record still describes the file: it stays.
        Drop();
        result.unfinished = journal_.has_value() && keepsRecord_;
    } else {
        result.unfinished = journal_.has_value();
        result.fingerprint = now.value_or(FileFingerprint{});
    }
    errno = error;
    return result;
}

bool SavePipeline::WrittenByAnother(const FileFingerprint &now) const
{
    const auto old = WholeContent(*holds_);
    const auto held = WholeContent(now);
    return old && held && !OnlyOldAndNew(*old, *held, plan_->regions);
}

// The file changed size under the writes (cut short and then extended by them, or grown):
// what it held before goes back in place.
WriteResult SavePipeline::PutBack()
{
    const std::uint64_t oldSize = oldSize_;
    std::vector<std::uint8_t> old;
    if (const auto whole = WholeContent(*holds_))
        old.assign(whole->begin(), whole->end());
    else if (const auto copy = ReadWholeFile(files_, backup_.string(), LargestPutBack);
             copy && !backup_.empty() && copy->size() == oldSize)
        old = *copy;
    else
        return PartWay(msg::WriteFailed, msg::why::SizeChanged);
    const std::vector<WrittenRegion> whole{{0, old}};
    if (!file_.WriteAt(0, old))
        return PartWay(msg::WriteFailed, msg::why::SizeChanged);
    // Only a grown file is cut back: one cut again meanwhile is never stretched with zeros.
    const auto size = file_.CurrentSize();
    if (!size || (*size > oldSize && !file_.Truncate(oldSize)) || !file_.Sync() ||
        !ReadsBack(whole, oldSize))
        return PartWay(msg::WriteFailed, msg::why::SizeChanged);
    Drop();
    WriteResult result = Failure(msg::WriteFailed, msg::why::SizeChanged);
    result.unfinished = journal_.has_value() && keepsRecord_; // as it was: still unfinished
    return result;
}

bool SavePipeline::ReadsBack(const std::vector<WrittenRegion> &regions, std::uint64_t size)
{
    const auto now = file_.CurrentSize();
    if (!now || *now != size)
        return false;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::vector<std::uint8_t> expected =
            LaidOver(regions, regions[i].offset, regions[i].bytes.size());
        std::vector<std::uint8_t> read(expected.size());
        if (!file_.ReadAt(regions[i].offset, read) || read != expected)
            return false;
    }
    return true;
}

std::optional<WriteResult> SavePipeline::Backup(const Plan &plan)
{
    origin_ = OriginOf(plan);
    if (!plan.reuseBackup.empty() && KindOf(files_, plan.reuseBackup) == S_IFREG) {
        const auto digest = DigestOfFile(files_, plan.reuseBackup);
        if (!digest) // the copy of the state before must go into the record as it is
            return Failure(msg::BackupFailed, ReasonFor(errno));
        backup_ = plan.reuseBackup;
        backupDigest_ = *digest;
        return std::nullopt;
    }
    // A content one of the save's copies already holds is not copied again.
    if (const auto digest = DigestOfContent(*holds_)) {
        backupDigest_ = *digest;
        if (auto held = CopyHolding(files_, path_, *policy_, backupDigest_, file_.Size())) {
            backup_ = std::move(*held);
            return std::nullopt;
        }
    }
    const auto made = MakeBackup(file_, path_, *policy_, policy_->Now(), &*holds_, &backupDigest_);
    if (!made) {
        const int cause = errno;
        const Look look = StillAsTaken();
        return Failure(msg::BackupFailed,
                       look == Look::Same ? ReasonFor(cause) : ChangedReason(look, errno));
    }
    backup_ = *made;
    madeBackup_ = true;
    return std::nullopt;
}

void SavePipeline::Index()
{
    if (madeBackup_ && policy_)
        AddBackupEntry(files_, policy_->folder,
                       {backup_.filename().string(), origin_, backupDigest_, false, {}});
}

// The file as first loaded in this run, which no write of the editor's left, is the game's
// version, whatever the save that copies it.
BackupOrigin SavePipeline::OriginOf(const Plan &plan) const
{
    if (plan.origin != BackupOrigin::BeforeSave || !plan.firstLoaded)
        return plan.origin;
    const auto now = DigestOfContent(*holds_);
    if (now != plan.firstLoaded ||
        WrittenContent(files_, policy_->folder, BackupPrefix(path_)) == now)
        return plan.origin;
    return BackupOrigin::GamesVersion;
}

std::string_view SavePipeline::Prune(const Plan &plan)
{
    errno = 0;
    if (PruneBackups(files_, path_, *policy_, {backup_, plan.firstLoaded}, policy_->Now()))
        return {};
    return ReasonFor(errno);
}

// The run as a story: each step either leaves the next one to follow or ends the run with its
// result.
WriteResult SavePipeline::Run(const Plan &plan)
{
    plan_ = &plan;
    oldSize_ = file_.Size();
    newSize_ = plan.newSize.value_or(oldSize_);
    WriteResult result = Steps();
    journal_.reset(); // the lock is the run's: another editor may save the file now
    return result;
}

WriteResult SavePipeline::Steps()
{
    if (Stop stop = Check())
        return std::move(*stop);
    if (Stop stop = Prepare())
        return std::move(*stop);
    if (Stop stop = Write())
        return std::move(*stop);
    if (Stop stop = Verify())
        return std::move(*stop);
    return Finish();
}

SavePipeline::Stop SavePipeline::Check() const
{
    if (!file_.IsOpen())
        return Failure(msg::OpenFailed, ReasonFor(openError_));
    if (!holds_) // not a regular file, it ended before its own size while read, or a call failed
        return Failure(msg::WriteFailed,
                       holdsError_ != 0 ? ReasonFor(holdsError_) : msg::why::SizeChanged);
    return std::nullopt;
}

// Everything before the first byte of the file changes: the lock, the copy of the file as it
// is, the record of what the write will do, and the look that the file is still as taken.
// Without a policy, only the look.
SavePipeline::Stop SavePipeline::Prepare()
{
    if (!policy_)
        return SecondLook();
    if (policy_->folder.empty())
        return Failure(msg::BackupFailed, msg::why::NoStateFolder);
    if (Stop stop = Lock())
        return stop;
    if (Stop stop = Backup(*plan_))
        return stop;
    if (Stop stop = Record())
        return stop;
    return SecondLook();
}

SavePipeline::Stop SavePipeline::Lock()
{
    real_ = RealSavePath(path_);
    journal_ = JournalEntry::Take(files_, JournalFolder(*policy_), real_);
    if (!journal_) // busy in another editor, or no state folder to hold backups either
        return errno == EWOULDBLOCK ? Failure(msg::WriteFailed, msg::why::Busy)
                                    : Failure(msg::BackupFailed, ReasonFor(errno));
    const JournalRecord *open = plan_->covering ? plan_->covering : plan_->extending;
    if (open && journal_->Read() != *open)
        return Failure(msg::WriteFailed, msg::why::ChangedDuring); // not the record offered
    return std::nullopt;
}

// A put-back writes no record: the one that points to the good state stays as it is. A whole
// write over a save left unfinished extends that save's record, if it stays small enough.
SavePipeline::Stop SavePipeline::Record()
{
    JournalRecord record{real_,    backup_.string(), backupDigest_,
                         oldSize_, newSize_,         plan_->regions};
    keepsRecord_ = plan_->covering != nullptr;
    if (plan_->extending) {
        JournalRecord extended = *plan_->extending;
        extended.newSize = newSize_;
        extended.regions.insert(extended.regions.end(), plan_->regions.begin(),
                                plan_->regions.end());
        if (EncodeRecord(extended).size() <= LargestRecord) {
            record = std::move(extended);
            keepsRecord_ = true;
        }
    }
    if (plan_->covering)
        return std::nullopt;
    if (EncodeRecord(record).size() > LargestRecord)
        return Failure(msg::WriteFailed, msg::why::TooLarge);
    if (!journal_->Write(record)) {
        const int error = errno;
        Index(); // the copy stays, one of the save's
        return Failure(msg::WriteFailed, ReasonFor(error));
    }
    return std::nullopt;
}

SavePipeline::Stop SavePipeline::SecondLook()
{
    const Look look = StillAsTaken();
    if (look == Look::Same)
        return std::nullopt;
    const int error = errno;
    if (!journal_)
        return Failure(msg::WriteFailed, ChangedReason(look, error));
    // Nothing was written: a copy just made may have caught the file while another program
    // was writing it, so it goes rather than being named as the state before.
    Drop();
    if (madeBackup_)
        files_.Remove(backup_.c_str());
    backup_.clear();
    WriteResult result = Failure(msg::WriteFailed, ChangedReason(look, error));
    result.unfinished = keepsRecord_;
    return result;
}

// The regions in order, the new size, and all of it on the disk.
SavePipeline::Stop SavePipeline::Write()
{
    for (const WrittenRegion &region : plan_->regions) {
        if (!file_.WriteAt(region.offset, region.bytes))
            return PartWay(msg::WriteFailed, ReasonFor(errno));
    }
    if (plan_->newSize && !file_.Truncate(newSize_))
        return PartWay(msg::WriteFailed, ReasonFor(errno));
    // A truncation between the last look and the first write makes the writes extend it.
    const auto size = file_.CurrentSize();
    if (!size)
        return PartWay(msg::WriteFailed, ReasonFor(errno));
    if (*size != newSize_)
        return PutBack();
    if (!file_.Sync())
        return PartWay(msg::WriteFailed, ReasonFor(errno));
    return std::nullopt;
}

SavePipeline::Stop SavePipeline::Verify()
{
    if (!ReadsBack(plan_->regions, newSize_))
        return PartWay(policy_ ? msg::VerifyFailed : msg::WriteFailed, msg::why::ReadBackDiffers);
    return std::nullopt;
}

// What the file holds now, the descriptor closed, the record cleared, the copy and what this
// write left in the index, and old copies pruned.
WriteResult SavePipeline::Finish()
{
    std::optional<FileFingerprint> print;
    if (file_.IsRegular())
        print = FingerprintOf(file_);
    if (!print)
        return PartWay(msg::WriteFailed, ReasonFor(errno));
    if (!file_.Close()) // a failed close can lose a write
        return PartWay(msg::WriteFailed, ReasonFor(errno), print);

    if (journal_)
        journal_->Clear(); // a record left by a failure here only asks; No keeps the file
    if (policy_) {
        // The new copy, and what a 書込 left: the editor's own, never the game's version. A
        // put-back or restore writes an earlier version back, whoever wrote it.
        const BackupEntry copy{backup_.filename().string(), origin_, backupDigest_, false, {}};
        const bool editorsOwn = plan_->pruneBackups;
        NoteVerifiedSave(files_, policy_->folder, madeBackup_ ? &copy : nullptr,
                         BackupPrefix(path_), editorsOwn ? DigestOfContent(*print) : std::nullopt);
    }
    WriteResult result = Success(std::move(*print));
    // The save is verified: a problem with old copies is told beside the confirmation.
    if (journal_ && plan_->pruneBackups)
        result.pruneProblem = Prune(*plan_);
    return result;
}

WriteResult WriteRegions(SavePipeline &pipeline, const SaveImage &image,
                         const fs::path &reuseBackup, BackupOrigin origin)
{
    if (!image.Allocated())
        return Refused(msg::WriteFailed, msg::why::Unknown);
    if (pipeline.Holds() && pipeline.Size() < MinimumFileSize)
        return Refused(msg::WriteFailed, msg::why::SizeChanged);
    const auto region = [](std::size_t offset, auto bytes) {
        return WrittenRegion{offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    };
    SavePipeline::Plan plan;
    // The fleet lies inside Block B; writing it last leaves the fleet fields in the file.
    plan.regions = {region(BlockAOffset, image.BlockA()), region(BlockBOffset, image.BlockB()),
                    region(TreasuryOffset, image.Treasury()), region(FleetOffset, image.Fleet())};
    plan.reuseBackup = reuseBackup;
    plan.origin = origin;
    plan.pruneBackups = true;
    plan.firstLoaded = image.FirstLoadedDigest;
    return pipeline.Run(plan);
}

WriteResult WriteWholeSave(FileLayer &files, const std::string &savePath,
                           std::span<const std::uint8_t> bytes, const BackupPolicy &policy,
                           const JournalRecord *unfinished, BackupOrigin origin)
{
    SavePipeline pipeline(files, savePath, &policy);
    SavePipeline::Plan plan;
    plan.regions.push_back({0, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    plan.newSize = bytes.size();
    plan.origin = origin;
    plan.extending = unfinished;
    return pipeline.Run(plan);
}

WriteResult PutBackUnderRecord(FileLayer &files, const JournalRecord &record,
                               std::span<const std::uint8_t> bytes, const BackupPolicy &policy)
{
    SavePipeline pipeline(files, record.savePath, &policy);
    SavePipeline::Plan plan;
    plan.regions.push_back({0, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    plan.newSize = bytes.size();
    plan.origin = BackupOrigin::LeftUnfinished;
    plan.covering = &record;
    return pipeline.Run(plan);
}

} // namespace savedata
