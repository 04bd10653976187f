#include "savedata/SavePipeline.h"

#include "savedata/Messages.h"
#include "savedata/SaveGuard.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// Larger earlier versions are not taken into memory to be put back.
constexpr std::uint64_t LargestPutBack = 1ull << 30;

// What region i must read back as: its bytes, with later regions laid over it.
std::vector<std::uint8_t> FinalBytes(const std::vector<WrittenRegion> &regions, std::size_t i)
{
    const WrittenRegion &region = regions[i];
    std::vector<std::uint8_t> bytes = region.bytes;
    const std::uint64_t end = region.offset + bytes.size();
    for (std::size_t j = i + 1; j < regions.size(); ++j) {
        const WrittenRegion &later = regions[j];
        const std::uint64_t from = std::max(region.offset, later.offset);
        const std::uint64_t to = std::min(end, later.offset + later.bytes.size());
        for (std::uint64_t k = from; k < to; ++k)
            bytes[k - region.offset] = later.bytes[k - later.offset];
    }
    return bytes;
}

// Whether every byte of now is its old one or one a region wrote there (the last, or an
// earlier one where the write stopped between them): all a write of ours can leave, with
// zeros where a cut file was extended by it. Anything else another
// program wrote while the save ran.
bool OnlyOldAndNew(std::span<const std::uint8_t> old, std::span<const std::uint8_t> now,
                   const std::vector<WrittenRegion> &regions)
{
    const bool cut = now.size() != old.size();
    // The file as a complete write would leave it: the old bytes (zeros past their end) with
    // the regions over them, later ones over earlier.
    std::vector<std::uint8_t> newest(now.size());
    std::copy_n(old.begin(), std::min(old.size(), now.size()), newest.begin());
    for (const WrittenRegion &region : regions) {
        if (region.offset >= now.size())
            continue;
        const std::size_t count =
            std::min<std::size_t>(region.bytes.size(), now.size() - region.offset);
        std::copy_n(region.bytes.begin(), count,
                    newest.begin() + static_cast<std::ptrdiff_t>(region.offset));
    }
    const auto same = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    };
    // Stretch by stretch, so that only the stretch where a write stopped is looked at byte by
    // byte.
    constexpr std::size_t Stretch = 512;
    for (std::size_t at = 0; at < now.size(); at += Stretch) {
        const std::size_t end = std::min(now.size(), at + Stretch);
        const auto part = now.subspan(at, end - at);
        if (same(part, std::span(newest).subspan(at, end - at)) ||
            (end <= old.size() && same(part, old.subspan(at, end - at))))
            continue;
        for (std::size_t k = at; k < end; ++k) {
            const bool isOld = k < old.size() && now[k] == old[k];
            if (!isOld && now[k] != newest[k] && !(cut && now[k] == 0) &&
                !RegionsWrite(regions, k, now[k]))
                return false;
        }
    }
    return true;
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

PipelineResult SavePipeline::Fail(std::string_view message, std::string_view reason) const
{
    PipelineResult result;
    result.message = message;
    result.reason = reason;
    result.backup = backup_;
    result.backupOrigin = origin_;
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

void SavePipeline::Drop(std::optional<JournalEntry> &journal) const
{
    if (journal && !keepsRecord_)
        journal->Clear();
}

PipelineResult SavePipeline::PartWay(std::string_view message, std::string_view reason,
                                     std::optional<JournalEntry> &journal,
                                     std::optional<FileFingerprint> now)
{
    const int error = errno;
    Index(); // after the writes: their calls come first
    PipelineResult result = Fail(message, reason);
    if (!now && file_.IsRegular())
        now = FingerprintOf(file_);
    if (now && (now == holds_ || WrittenByAnother(*now))) {
        // Nothing of ours is left alone in the file: nothing to put back over it, and what it
        // holds is not ours, so the next save asks about it and copies it. A put-back's
        // record still describes the file: it stays.
        Drop(journal);
        result.unfinished = journal.has_value() && keepsRecord_;
    } else {
        result.unfinished = journal.has_value();
        result.fingerprint = now.value_or(FileFingerprint{});
    }
    errno = error;
    return result;
}

bool SavePipeline::WrittenByAnother(const FileFingerprint &now) const
{
    const auto old = WholeContent(*holds_);
    const auto held = WholeContent(now);
    return old && held && !OnlyOldAndNew(*old, *held, *regions_);
}

// The file changed size under the writes (cut short and then extended by them, or grown):
// what it held before goes back in place.
PipelineResult SavePipeline::PutBack(std::optional<JournalEntry> &journal, std::uint64_t oldSize)
{
    std::vector<std::uint8_t> old;
    if (const auto whole = WholeContent(*holds_))
        old.assign(whole->begin(), whole->end());
    else if (const auto copy = ReadWholeFile(files_, backup_.string(), LargestPutBack);
             copy && !backup_.empty() && copy->size() == oldSize)
        old = *copy;
    else
        return PartWay(msg::WriteFailed, msg::why::SizeChanged, journal);
    const std::vector<WrittenRegion> whole{{0, old}};
    if (!file_.WriteAt(0, old))
        return PartWay(msg::WriteFailed, msg::why::SizeChanged, journal);
    // Only a grown file is cut back: one cut again meanwhile is never stretched with zeros.
    const auto size = file_.CurrentSize();
    if (!size || (*size > oldSize && !file_.Truncate(oldSize)) || !file_.Sync() ||
        !ReadsBack(whole, oldSize))
        return PartWay(msg::WriteFailed, msg::why::SizeChanged, journal);
    Drop(journal);
    PipelineResult result = Fail(msg::WriteFailed, msg::why::SizeChanged);
    result.unfinished = journal.has_value() && keepsRecord_; // as it was: still unfinished
    return result;
}

bool SavePipeline::ReadsBack(const std::vector<WrittenRegion> &regions, std::uint64_t size)
{
    const auto now = file_.CurrentSize();
    if (!now || *now != size)
        return false;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const std::vector<std::uint8_t> expected = FinalBytes(regions, i);
        std::vector<std::uint8_t> read(expected.size());
        if (!file_.ReadAt(regions[i].offset, read) || read != expected)
            return false;
    }
    return true;
}

std::optional<PipelineResult> SavePipeline::Backup(const Plan &plan)
{
    origin_ = OriginOf(plan);
    std::error_code error;
    if (!plan.reuseBackup.empty() && fs::is_regular_file(plan.reuseBackup, error)) {
        const auto digest = DigestOfFile(files_, plan.reuseBackup);
        if (!digest) // the copy of the state before must go into the record as it is
            return Fail(msg::BackupFailed, ReasonFor(errno));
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
        return Fail(msg::BackupFailed,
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

PipelineResult SavePipeline::Run(const Plan &plan)
{
    plan_ = &plan;
    if (!file_.IsOpen())
        return Fail(msg::OpenFailed, ReasonFor(openError_));
    if (!holds_) // not a regular file, it ended before its own size while read, or a call failed
        return Fail(msg::WriteFailed,
                    holdsError_ != 0 ? ReasonFor(holdsError_) : msg::why::SizeChanged);
    const std::uint64_t oldSize = file_.Size();
    const std::uint64_t newSize = plan.newSize.value_or(oldSize);
    regions_ = &plan.regions;

    std::optional<JournalEntry> journal;
    if (policy_) {
        if (policy_->folder.empty())
            return Fail(msg::BackupFailed, msg::why::NoStateFolder);
        const std::string real = RealSavePath(path_);
        journal = JournalEntry::Take(files_, JournalFolder(*policy_), real);
        if (!journal) // busy in another editor, or no state folder to hold backups either
            return errno == EWOULDBLOCK ? Fail(msg::WriteFailed, msg::why::Busy)
                                        : Fail(msg::BackupFailed, ReasonFor(errno));
        const JournalRecord *open = plan.covering ? plan.covering : plan.extending;
        if (open && journal->Read() != *open)
            return Fail(msg::WriteFailed, msg::why::ChangedDuring); // not the record offered
        if (auto failed = Backup(plan))
            return *failed;
        JournalRecord record{real, backup_.string(), backupDigest_, oldSize, newSize, plan.regions};
        keepsRecord_ = plan.covering != nullptr;
        if (plan.extending) {
            JournalRecord extended = *plan.extending;
            extended.newSize = newSize;
            extended.regions.insert(extended.regions.end(), plan.regions.begin(),
                                    plan.regions.end());
            if (EncodeRecord(extended).size() <= LargestRecord) {
                record = std::move(extended);
                keepsRecord_ = true;
            }
        }
        if (!plan.covering) {
            if (EncodeRecord(record).size() > LargestRecord)
                return Fail(msg::WriteFailed, msg::why::TooLarge);
            if (!journal->Write(record)) {
                const int error = errno;
                Index(); // the copy stays, one of the save's
                return Fail(msg::WriteFailed, ReasonFor(error));
            }
        }
        if (const Look look = StillAsTaken(); look != Look::Same) {
            // Nothing was written: a copy just made may have caught the file while another
            // program was writing it, so it goes rather than being named as the state before.
            const int error = errno;
            Drop(journal);
            if (madeBackup_)
                files_.Remove(backup_.c_str());
            backup_.clear();
            PipelineResult result = Fail(msg::WriteFailed, ChangedReason(look, error));
            result.unfinished = keepsRecord_;
            return result;
        }
    } else if (const Look look = StillAsTaken(); look != Look::Same) {
        return Fail(msg::WriteFailed, ChangedReason(look, errno));
    }

    for (const WrittenRegion &region : plan.regions) {
        if (!file_.WriteAt(region.offset, region.bytes))
            return PartWay(msg::WriteFailed, ReasonFor(errno), journal);
    }
    if (plan.newSize && !file_.Truncate(newSize))
        return PartWay(msg::WriteFailed, ReasonFor(errno), journal);
    // A truncation between the last look and the first write makes the writes extend it.
    const auto size = file_.CurrentSize();
    if (!size)
        return PartWay(msg::WriteFailed, ReasonFor(errno), journal);
    if (*size != newSize)
        return PutBack(journal, oldSize);
    if (!file_.Sync())
        return PartWay(msg::WriteFailed, ReasonFor(errno), journal);
    if (!ReadsBack(plan.regions, newSize))
        return PartWay(policy_ ? msg::VerifyFailed : msg::WriteFailed, msg::why::ReadBackDiffers,
                       journal);
    std::optional<FileFingerprint> print;
    if (file_.IsRegular())
        print = FingerprintOf(file_);
    if (!print)
        return PartWay(msg::WriteFailed, ReasonFor(errno), journal);
    if (!file_.Close()) // a failed close can lose a write
        return PartWay(msg::WriteFailed, ReasonFor(errno), journal, print);

    if (journal)
        journal->Clear(); // a record left by a failure here only asks; No keeps the file
    if (policy_) {
        // The new copy, and what a 書込 left: the editor's own, never the game's version. A
        // put-back or restore writes an earlier version back, whoever wrote it.
        const BackupEntry copy{backup_.filename().string(), origin_, backupDigest_, false, {}};
        const bool editorsOwn = plan.pruneBackups;
        NoteVerifiedSave(files_, policy_->folder, madeBackup_ ? &copy : nullptr,
                         BackupPrefix(path_), editorsOwn ? DigestOfContent(*print) : std::nullopt);
    }
    PipelineResult result = Fail({}, {});
    result.ok = true;
    result.fingerprint = std::move(*print);
    // The save is verified: a problem with old copies is told beside the confirmation.
    if (journal && plan.pruneBackups)
        result.pruneProblem = Prune(plan);
    return result;
}

PipelineResult WriteRegions(SavePipeline &pipeline, const SaveImage &image,
                            const fs::path &reuseBackup, BackupOrigin origin)
{
    PipelineResult refused;
    refused.message = msg::WriteFailed;
    if (!image.Allocated()) {
        refused.reason = msg::why::Unknown;
        return refused;
    }
    if (pipeline.Holds() && pipeline.Size() < MinimumFileSize) {
        refused.reason = msg::why::SizeChanged;
        return refused;
    }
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

PipelineResult WriteWholeSave(FileLayer &files, const std::string &savePath,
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

PipelineResult PutBackUnderRecord(FileLayer &files, const JournalRecord &record,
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
