/*
 * Finds saves whose journal record is still open, checks each record against its backup and the
 * file's present bytes, and puts the earlier state back on request. Both finders lead to Examine,
 * which works while the journal entry's lock is held and clears a record that fails its checks.
 * The lock ends with the finder, so an UnfinishedSave is only a copy of the record. The put-back
 * therefore goes through the pipeline, which takes the lock again and compares that copy with the
 * journal before it writes.
 */
#include "savedata/UnfinishedSave.h"

#include "savedata/Messages.h"

#include <algorithm>
#include <cerrno>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// Bounds the comparison's memory to two buffers of 64 KiB, whatever the file's size.
constexpr std::size_t Chunk = 64 * 1024;

FileDigest DigestOfBytes(std::span<const std::uint8_t> bytes)
{
    Sha256 sum;
    sum.Update(bytes);
    return sum.Finish();
}

bool HoldsOnlyOldAndNew(FileLayer &files, const JournalRecord &record)
{
    SaveFile now(files, record.savePath, SaveFile::Access::ReadOnly);
    SaveFile old(files, record.backupPath, SaveFile::Access::ReadOnly);
    if (!now.IsOpen() || !old.IsOpen() || !now.IsRegular() || !old.IsRegular() ||
        old.Size() != record.oldSize)
        return false;
    // Between the sizes before and after, or up to the end of a region written past both.
    std::uint64_t largest = std::max(record.oldSize, record.newSize);
    // With both sizes 100 and a region of 20 bytes at 90, largest is 110: a file of 100 to 110
    // bytes goes on to the byte check, one of 99 or 111 does not.
    for (const WrittenRegion &region : record.regions)
        largest = std::max<std::uint64_t>(largest, region.offset + region.bytes.size());
    const std::uint64_t size = now.Size();
    if (size < std::min(record.oldSize, record.newSize) || size > largest)
        return false;
    // One check spans all chunks, because Changed is asked only after the last.
    OldOrNew check(record.regions, false);
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size));
    std::vector<std::uint8_t> nowBytes(chunk), oldBytes(chunk);
    for (std::uint64_t at = 0; at < size; at += Chunk) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size - at));
        // The backup may end before the file does. With an old size of 70000 and a file of 100000,
        // the second chunk, at 65536, takes 34464 bytes of the file but 4464 of the backup.
        // Testing at first keeps the unsigned subtraction from wrapping.
        const auto oldWant = static_cast<std::size_t>(
            std::min<std::uint64_t>(want, at < record.oldSize ? record.oldSize - at : 0));
        const auto nowPart = std::span(nowBytes).first(want);
        const auto oldPart = std::span(oldBytes).first(oldWant);
        if (!now.ReadAt(at, nowPart) || (oldWant > 0 && !old.ReadAt(at, oldPart)) ||
            !check.Allows(at, nowPart, oldPart))
            return false;
    }
    // A file of the old size in which nothing changed has nothing to put back, so its record is
    // not offered.
    return check.Changed() || size != record.oldSize;
}

// What a record must be before it is honoured: anyone who can write the state folder could
// otherwise have はい write any file, from any file.
bool Trusted(FileLayer &files, const JournalRecord &record, const BackupPolicy &policy)
{
    // The digest comes last, as it reads the whole backup: the && chain reaches it only for a
    // regular file directly in the policy's folder. A backup that cannot be read gives no digest,
    // which equals none, so the record is refused.
    const fs::path backup(record.backupPath);
    return RealSavePath(record.savePath) == record.savePath &&
           KindOf(files, record.savePath) == S_IFREG && backup.parent_path() == policy.folder &&
           IsCopyName(backup.filename().string(), record.savePath) &&
           KindOf(files, record.backupPath) == S_IFREG &&
           DigestOfFile(files, backup) == record.backupDigest;
}

// The record under the lock held, if it is to be offered; any other is dropped.
std::optional<UnfinishedSave> Examine(FileLayer &files, JournalEntry &entry,
                                      const BackupPolicy &policy, std::vector<std::string> *refused)
{
    // Cleared so that an EFBIG left by an earlier call cannot get the entry dropped below.
    errno = 0;
    auto record = entry.Read();
    if (!record) {
        // Other read failures leave the entry in place.
        if (errno == EFBIG)
            entry.Clear();
        return std::nullopt;
    }
    if (!Trusted(files, *record, policy)) {
        entry.Clear();
        if (refused)
            refused->push_back(record->savePath);
        return std::nullopt;
    }
    if (!HoldsOnlyOldAndNew(files, *record)) {
        entry.Clear();
        return std::nullopt;
    }
    return UnfinishedSave{std::move(*record)};
}

} // namespace

std::optional<UnfinishedSave> FindUnfinishedSave(FileLayer &files, const std::string &path,
                                                 const BackupPolicy &policy,
                                                 std::vector<std::string> *refused)
{
    if (policy.folder.empty())
        return std::nullopt;
    const std::string real = RealSavePath(path);
    const fs::path folder = JournalFolder(policy);
    if (KindOf(files, folder) == 0)
        return std::nullopt; // no journal: nothing to look for, nothing to make
    auto entry = JournalEntry::Take(files, folder, real);
    if (!entry)
        return std::nullopt; // a save of it runs in another editor
    auto save = Examine(files, *entry, policy, refused);
    // Examine checks the record's own path but not which entry it came from; that is compared
    // here.
    if (save && save->record.savePath != real) {
        entry->Clear(); // filed under this file's key, but about another
        if (refused)
            refused->push_back(save->record.savePath);
        return std::nullopt;
    }
    return save;
}

std::vector<UnfinishedSave> FindUnfinishedSaves(FileLayer &files, const BackupPolicy &policy,
                                                std::vector<std::string> *refused)
{
    std::vector<UnfinishedSave> found;
    if (policy.folder.empty())
        return found;
    const fs::path folder = JournalFolder(policy);
    for (const auto &recorded : JournalEntry::RecordedSaves(files, folder)) {
        const std::string &save = recorded.record.savePath;
        // FindUnfinishedSave looks entries up by save path, so it would not reach this one; it is
        // taken by the key it was listed under.
        if (RealSavePath(save) != save || JournalKey(save) != recorded.key) {
            // Filed under a key its save does not give: never the editor's.
            if (auto entry = JournalEntry::TakeKey(files, folder, recorded.key)) {
                entry->Clear();
                if (refused)
                    refused->push_back(save);
            }
            continue;
        }
        // Reads the record again under its lock, so what counts is its state now, not when it was
        // listed.
        if (auto unfinished = FindUnfinishedSave(files, save, policy, refused))
            found.push_back(std::move(*unfinished));
    }
    return found;
}

void SweepStateFolders(FileLayer &files, const BackupPolicy &policy)
{
    if (policy.folder.empty())
        return;
    JournalEntry::SweepLeftovers(files, JournalFolder(policy));
    SweepUnfinishedCopies(files, policy.folder);
    SweepUnfinishedIndex(files, policy.folder);
}

void DropUnfinishedSave(FileLayer &files, const UnfinishedSave &save, const BackupPolicy &policy)
{
    // Neither the save nor its backup is touched. If the entry cannot be taken, the record stays
    // and can be offered again.
    if (auto entry = JournalEntry::Take(files, JournalFolder(policy), save.record.savePath))
        entry->Clear();
}

WriteResult PutBackUnfinishedSave(FileLayer &files, const UnfinishedSave &save,
                                  const BackupPolicy &policy)
{
    const auto old = ReadWholeFile(files, save.record.backupPath, LargestPutBack);
    // The backup is checked again because it may have changed since the record was examined.
    if (!old || old->size() != save.record.oldSize ||
        DigestOfBytes(*old) != save.record.backupDigest) {
        // A backup that was read but does not match set no errno to explain it, so a fixed reason
        // is given.
        return Refused(msg::PutBackFailed, old ? msg::why::DiskError : ReasonFor(errno));
    }
    WriteResult put = PutBackUnderRecord(files, save.record, *old, policy);
    // Only the message is replaced; the pipeline's reason and unfinished flag reach the caller as
    // they are.
    if (!put)
        put.message = msg::PutBackFailed;
    return put;
}

} // namespace savedata
