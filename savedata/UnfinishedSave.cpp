/*
 * Finds saves whose journal record is still open, checks file and backup against that record, and
 * either puts the old bytes back or clears the record. A lookup resolves the path, finds it among
 * the recorded saves, takes the journal entry, reads the record and only then compares contents
 * chunk by chunk. Putting back goes through WriteWholeSave, so it gets the same backup, journal
 * and read-back as any other whole write.
 */
#include "savedata/UnfinishedSave.h"

#include "savedata/Messages.h"

#include <algorithm>

namespace savedata {

namespace {

// 1 GiB, passed to ReadWholeFile because putting back loads the whole backup into memory.
constexpr std::uint64_t LargestPutBack = 1ull << 30;
constexpr std::size_t Chunk = 64 * 1024;

// Byte k of the file may be the old one (k within the old size) or the one the save wrote.
class Mixture
{
public:
    // Keeps only a reference, so the record has to outlive the Mixture.
    explicit Mixture(const JournalRecord &record) : record_(record) {}

    // Whether [from, from + now.size()) holds only those; notes any byte that is not the old.
    bool Allows(std::uint64_t from, std::span<const std::uint8_t> now,
                std::span<const std::uint8_t> old)
    {
        // Leaves changed_ alone, since this stretch is all old. A stretch that runs past the old
        // end has unequal sizes and takes the slow way.
        if (now.size() == old.size() && std::equal(now.begin(), now.end(), old.begin()))
            return true; // the common case, at the speed of memcmp
        changed_ = true;
        // What the save wrote over this stretch, the later regions over the earlier.
        std::vector<std::uint8_t> written(now.size()), isWritten(now.size());
        // Going through the regions in their recorded order lets a later one overwrite an earlier
        // one, as in the file. With from = 65536 and a region of 10 bytes at 65530, start is 65536
        // and end 65540: the copy skips the region's first 6 bytes and fills written[0] to
        // written[3].
        for (const WrittenRegion &region : record_.regions) {
            const std::uint64_t start = std::max(from, region.offset);
            const std::uint64_t end =
                std::min<std::uint64_t>(from + now.size(), region.offset + region.bytes.size());
            // The region misses this stretch; the differences below would otherwise go negative.
            if (start >= end)
                continue;
            const auto source =
                region.bytes.begin() + static_cast<std::ptrdiff_t>(start - region.offset);
            std::copy(source, source + static_cast<std::ptrdiff_t>(end - start),
                      written.begin() + static_cast<std::ptrdiff_t>(start - from));
            std::fill_n(isWritten.begin() + static_cast<std::ptrdiff_t>(start - from), end - start,
                        1);
        }
        // Run by run: outside the regions only the old bytes, inside old or new.
        for (std::size_t at = 0; at < now.size();) {
            std::size_t end = at;
            while (end < now.size() && isWritten[end] == isWritten[at])
                ++end;
            // A run outside the regions gets an empty written span and must equal the old bytes.
            // Past the old end there are none, so a byte there that no region covers is refused.
            if (!RunAllowed(now.subspan(at, end - at), OldPart(old, at, end),
                            isWritten[at]
                                ? std::span<const std::uint8_t>(written).subspan(at, end - at)
                                : std::span<const std::uint8_t>()))
                return false;
            at = end;
        }
        return true;
    }
    bool Changed() const { return changed_; }

private:
    static std::span<const std::uint8_t> OldPart(std::span<const std::uint8_t> old, std::size_t at,
                                                 std::size_t end)
    {
        // With 100 old bytes, a run from 90 to 120 gets the last 10, and one from 110 gets none.
        if (at >= old.size())
            return {};
        return old.subspan(at, std::min(end, old.size()) - at);
    }

    // Each byte is its old one or, where the save wrote it, the new one.
    static bool RunAllowed(std::span<const std::uint8_t> now, std::span<const std::uint8_t> old,
                           std::span<const std::uint8_t> written)
    {
        const auto same = [](std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
            return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
        };
        // A run has at least one byte, so an empty written span never matches here.
        if (same(now, old) || same(now, written))
            return true;
        if (written.empty())
            return false;
        // A write cut short can leave old and new bytes side by side. Old {1,2,3} and new {1,9,8}
        // allow {1,9,3} but not {1,9,4}.
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (!(i < old.size() && now[i] == old[i]) && now[i] != written[i])
                return false;
        }
        return true;
    }

    const JournalRecord &record_;
    bool changed_ = false;
};

// False also covers a file that can't be opened or read, and FindUnfinishedSave then clears the
// record.
bool HoldsOnlyOldAndNew(FileLayer &files, const JournalRecord &record)
{
    SaveFile now(files, record.savePath, SaveFile::Access::ReadOnly);
    SaveFile old(files, record.backupPath, SaveFile::Access::ReadOnly);
    if (!now.IsOpen() || !old.IsOpen() || !now.IsRegular() || !old.IsRegular() ||
        old.Size() != record.oldSize)
        return false;
    const std::uint64_t size = now.Size();
    // A stopped resize may leave a size in between: from 100 to 160 bytes, 100 through 160 pass,
    // 99 and 161 do not.
    if (size < std::min(record.oldSize, record.newSize) ||
        size > std::max(record.oldSize, record.newSize))
        return false;
    Mixture mixture(record);
    const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size));
    std::vector<std::uint8_t> nowBytes(chunk), oldBytes(chunk);
    for (std::uint64_t at = 0; at < size; at += Chunk) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, size - at));
        // The old file may end inside this chunk or before it. With 70000 old bytes and 80000 now,
        // the second chunk wants 14464 bytes but only 4464 old ones; the test on at keeps the
        // unsigned difference from wrapping.
        const auto oldWant = static_cast<std::size_t>(
            std::min<std::uint64_t>(want, at < record.oldSize ? record.oldSize - at : 0));
        const auto nowPart = std::span(nowBytes).first(want);
        const auto oldPart = std::span(oldBytes).first(oldWant);
        if (!now.ReadAt(at, nowPart) || (oldWant > 0 && !old.ReadAt(at, oldPart)) ||
            !mixture.Allows(at, nowPart, oldPart))
            return false;
    }
    // A file that is entirely old, in bytes and size, needs no putting back and counts as false.
    return mixture.Changed() || size != record.oldSize;
}

bool Recorded(FileLayer &files, const BackupPolicy &policy, const std::string &real)
{
    const auto saves = JournalEntry::RecordedSaves(files, JournalFolder(policy));
    return std::find(saves.begin(), saves.end(), real) != saves.end();
}

} // namespace

std::optional<UnfinishedSave> FindUnfinishedSave(FileLayer &files, const std::string &path,
                                                 const BackupPolicy &policy)
{
    if (policy.folder.empty())
        return std::nullopt;
    const std::string real = RealSavePath(path);
    // Checked first, so that Take is reached only for saves the journal lists.
    if (!Recorded(files, policy, real))
        return std::nullopt;
    auto entry = JournalEntry::Take(files, JournalFolder(policy), real);
    if (!entry)
        return std::nullopt; // a save of it runs in another editor
    auto record = entry->Read();
    // A record that can't be read or names another path is passed over, not cleared.
    if (!record || record->savePath != real)
        return std::nullopt;
    // The comparison runs while the entry is still held.
    if (!HoldsOnlyOldAndNew(files, *record)) {
        entry->Clear();
        return std::nullopt;
    }
    return UnfinishedSave{std::move(*record)};
}

std::vector<UnfinishedSave> FindUnfinishedSaves(FileLayer &files, const BackupPolicy &policy)
{
    std::vector<UnfinishedSave> found;
    if (policy.folder.empty())
        return found;
    // Each save goes through the full check, so this search also clears the records that no longer
    // fit their files.
    for (const std::string &save : JournalEntry::RecordedSaves(files, JournalFolder(policy))) {
        if (auto unfinished = FindUnfinishedSave(files, save, policy))
            found.push_back(std::move(*unfinished));
    }
    return found;
}

void DropUnfinishedSave(FileLayer &files, const UnfinishedSave &save, const BackupPolicy &policy)
{
    // FindUnfinishedSave hands out the record without its entry, so the entry is taken anew. If
    // that fails, the record stays.
    if (auto entry = JournalEntry::Take(files, JournalFolder(policy), save.record.savePath))
        entry->Clear();
}

PipelineResult PutBackUnfinishedSave(FileLayer &files, const UnfinishedSave &save,
                                     const BackupPolicy &policy)
{
    const auto old = ReadWholeFile(files, save.record.backupPath, LargestPutBack);
    // The backup must have exactly the recorded old size before a byte of the save is touched.
    if (!old || old->size() != save.record.oldSize) {
        PipelineResult refused;
        refused.message = msg::PutBackFailed;
        // errno is meaningful only when the read itself failed; a backup of the wrong size is
        // reported as a disk error.
        refused.reason = old ? msg::why::DiskError : ReasonFor(errno);
        return refused;
    }
    PipelineResult put = WriteWholeSave(files, save.record.savePath, *old, policy);
    // Only the message changes; the reason, backup path and unfinished flag from the write reach
    // the caller.
    if (!put)
        put.message = msg::PutBackFailed;
    return put;
}

} // namespace savedata
