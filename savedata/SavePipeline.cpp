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

// Whether every byte of now is its old one or the one the regions wrote last: all a write of
// ours can leave, with zeros where a cut file was extended by it. Anything else another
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
            if (!isOld && now[k] != newest[k] && !(cut && now[k] == 0))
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
    if (file_.IsOpen() && file_.IsRegular())
        holds_ = FingerprintOf(file_);
}

PipelineResult SavePipeline::Fail(std::string_view message, std::string_view reason) const
{
    PipelineResult result;
    result.message = message;
    result.reason = reason;
    result.backup = backup_;
    return result;
}

// Right before the first write: the same descriptor still holds what the guard saw, at the
// same size, so what the backup copied is what the writes change.
bool SavePipeline::StillAsTaken()
{
    const std::uint64_t size = file_.Size();
    const auto now = file_.CurrentSize();
    if (!now || *now != size || !file_.IsRegular())
        return false;
    const std::optional<FileFingerprint> print = FingerprintOf(file_);
    return print && print == holds_;
}

PipelineResult SavePipeline::PartWay(std::string_view message, std::string_view reason,
                                     std::optional<JournalEntry> &journal,
                                     std::optional<FileFingerprint> now)
{
    const int error = errno;
    PipelineResult result = Fail(message, reason);
    if (!now && file_.IsRegular())
        now = FingerprintOf(file_);
    if (now && (now == holds_ || WrittenByAnother(*now))) {
        // Nothing of ours is left alone in the file: nothing to put back over it, and what it
        // holds is not ours, so the next save asks about it and copies it.
        if (journal)
            journal->Clear();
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
    if (journal)
        journal->Clear();
    return Fail(msg::WriteFailed, msg::why::SizeChanged);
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

PipelineResult SavePipeline::Run(const Plan &plan)
{
    if (!file_.IsOpen())
        return Fail(msg::OpenFailed, ReasonFor(openError_));
    if (!holds_) // not a regular file, or it ended before its own size while read
        return Fail(msg::WriteFailed, msg::why::SizeChanged);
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
        std::error_code error;
        if (!plan.reuseBackup.empty() && fs::is_regular_file(plan.reuseBackup, error)) {
            backup_ = plan.reuseBackup;
        } else {
            const auto made =
                MakeBackup(file_, path_, *policy_, std::chrono::system_clock::now(), &*holds_);
            if (!made) {
                const int cause = errno;
                return Fail(msg::BackupFailed,
                            StillAsTaken() ? ReasonFor(cause) : msg::why::ChangedDuring);
            }
            backup_ = *made;
        }
        JournalRecord record{real, backup_.string(), oldSize, newSize, plan.regions};
        if (!journal->Write(record))
            return Fail(msg::WriteFailed, ReasonFor(errno));
        if (!StillAsTaken()) {
            // Nothing was written: a copy just made may have caught the file while another
            // program was writing it, so it goes rather than being named as the state before.
            journal->Clear();
            if (backup_ != plan.reuseBackup)
                files_.Remove(backup_.c_str());
            backup_.clear();
            return Fail(msg::WriteFailed, msg::why::ChangedDuring);
        }
    } else if (!StillAsTaken()) {
        return Fail(msg::WriteFailed, msg::why::ChangedDuring);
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
    if (journal && plan.pruneBackups)
        PruneBackups(files_, path_, *policy_, backup_);
    PipelineResult result = Fail({}, {});
    result.ok = true;
    result.fingerprint = std::move(*print);
    return result;
}

PipelineResult WriteRegions(SavePipeline &pipeline, const SaveImage &image,
                            const fs::path &reuseBackup)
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
    plan.pruneBackups = true;
    return pipeline.Run(plan);
}

PipelineResult WriteWholeSave(FileLayer &files, const std::string &savePath,
                              std::span<const std::uint8_t> bytes, const BackupPolicy &policy)
{
    SavePipeline pipeline(files, savePath, &policy);
    SavePipeline::Plan plan;
    plan.regions.push_back({0, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    plan.newSize = bytes.size();
    return pipeline.Run(plan);
}

} // namespace savedata
