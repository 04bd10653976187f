#pragma once
// The one way bytes reach a save file. The file is opened once; on that descriptor the guard
// looks at what it holds. Then Run's steps: prepare (the journal's lock, a durable backup, the
// durable record of the write, the same look again), write (the regions, the size, fsync),
// verify (a read-back of every byte written and of the size), finish (what the file holds
// now, the record cleared, old copies pruned), and only then success. Whatever stops or fails
// on the way leaves the file as it was, or the journal saying what the write left and which
// backup holds the state before it.

#include "savedata/Backup.h"
#include "savedata/Journal.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveImage.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace savedata {

// Larger earlier versions are not taken into memory to be put back.
inline constexpr std::uint64_t LargestPutBack = 1ull << 30;

enum class SaveOutcome { NothingLoaded, Written, Failed };

// How a write of a save ended: a 書込, a put-back or a restore alike.
struct WriteResult
{
    SaveOutcome outcome = SaveOutcome::NothingLoaded;
    std::string_view message; // what to show, one of msg::; empty when nothing was loaded
    std::string_view reason;  // one of msg::why:: when it failed
    // The copy that holds the file as it was before this write; empty without one.
    std::filesystem::path backup;
    // Where the backup came from, as the index has it (the game's version for the file as
    // first loaded, or when the overwrite guard let it be saved over).
    BackupOrigin backupOrigin = BackupOrigin::Unknown;
    // Failed part-way: the file holds part of the write, and the journal record stays open.
    bool unfinished = false;
    // After success what the file holds; after a part-way failure what the write left, when
    // that could be read. Empty otherwise.
    FileFingerprint fingerprint;
    // After success: why old copies could not be listed or removed (one of msg::why::), the
    // save itself being verified; empty when pruning went well or did not run.
    std::string_view pruneProblem;
    explicit operator bool() const { return outcome == SaveOutcome::Written; }
};

class SavePipeline
{
public:
    // Opens the save for reading and writing and takes what it holds. Without a policy there
    // is neither backup nor journal.
    SavePipeline(FileLayer &files, const std::string &path, const BackupPolicy *policy);

    // What the file holds, as the guard knows files; nullopt when it could not be opened or
    // read, or is no regular file.
    const std::optional<FileFingerprint> &Holds() const { return holds_; }
    std::uint64_t Size() const { return file_.Size(); }

    struct Plan
    {
        std::vector<WrittenRegion> regions; // written in this order
        // The size the file ends with; without one it keeps its own.
        std::optional<std::uint64_t> newSize;
        // A copy already holding the state before (a retry of a failed save of ours).
        std::filesystem::path reuseBackup;
        // What the copy made before the write is, for the index.
        BackupOrigin origin = BackupOrigin::BeforeSave;
        bool pruneBackups = false;
        // The file as first loaded in this run, which pruning keeps.
        std::optional<FileDigest> firstLoaded;
        // A put-back: the open record that points to the good state stays as it is until the
        // write is verified, and only then is cleared. No record of its own is written.
        const JournalRecord *covering = nullptr;
        // A whole write over a save left unfinished under this record: the record is
        // extended by the new bytes, never replaced, so the state before that first save
        // stays the one offered back (unless the extended record would be too large).
        const JournalRecord *extending = nullptr;
    };
    WriteResult Run(const Plan &plan);

private:
    // A step of the run gives nothing to go on, or the result the run ends with.
    using Stop = std::optional<WriteResult>;
    WriteResult Steps();
    Stop Check() const;
    Stop Prepare();
    Stop Lock();
    Stop Record();
    Stop SecondLook();
    Stop Write();
    Stop Verify();
    WriteResult Finish();

    WriteResult Failure(std::string_view message, std::string_view reason) const;
    WriteResult Success(FileFingerprint print) const;
    // Right before the first write: the same descriptor still holds what the guard saw.
    enum class Look { Same, Changed, Failed };
    Look StillAsTaken();
    std::string_view ChangedReason(Look look, int error) const;
    // Takes or makes the copy of the file as it is; the failure's result otherwise.
    std::optional<WriteResult> Backup(const Plan &plan);
    BackupOrigin OriginOf(const Plan &plan) const;
    // The index learns the new copy; its failure costs the origin only.
    void Index();
    std::string_view Prune(const Plan &plan);
    // Drops the record unless it is an earlier save's (a put-back's, or one a restore
    // extended), which stays for the offer.
    void Drop();
    // Whether the file, after a part-way failure, holds bytes no write of this run put there.
    bool WrittenByAnother(const FileFingerprint &now) const;
    // now: what the file holds, when already known (the descriptor may be closed).
    WriteResult PartWay(std::string_view message, std::string_view reason,
                        std::optional<FileFingerprint> now = std::nullopt);
    // The file changed size under the writes: what it held before goes back in place.
    WriteResult PutBack();
    bool ReadsBack(const std::vector<WrittenRegion> &regions, std::uint64_t size);

    FileLayer &files_;
    std::string path_;
    const BackupPolicy *policy_;
    SaveFile file_;
    int openError_ = 0;
    int holdsError_ = 0; // errno when what the file holds could not be taken
    std::optional<FileFingerprint> holds_;
    std::filesystem::path backup_;
    FileDigest backupDigest_{};
    bool madeBackup_ = false; // backup_ was made by this run, not found
    BackupOrigin origin_ = BackupOrigin::Unknown;
    // Of the run under way.
    const Plan *plan_ = nullptr;
    std::uint64_t oldSize_ = 0, newSize_ = 0;
    std::string real_; // the save's real path, its record's key
    std::optional<JournalEntry> journal_;
    bool keepsRecord_ = false; // the open record is an earlier save's: failures leave it
};

// The image's four regions in the order A, B, Treasury, Fleet, into the open save, which keeps
// its size; a file cut below a save is neither extended nor filled. Prunes the backups after
// a verified write. origin: what the file holds now, for its copy.
WriteResult WriteRegions(SavePipeline &pipeline, const SaveImage &image,
                         const std::filesystem::path &reuseBackup = {},
                         BackupOrigin origin = BackupOrigin::BeforeSave);

// The largest whole save WriteWholeSave takes: its record holds the bytes, beside two paths,
// within the journal's LargestRecord.
inline constexpr std::uint64_t LargestWholeWrite = 48 * 1024;

// Writes these exact bytes as the whole save, in place (the file keeps its inode and takes
// their size): a backup of what it holds first, the journal, the verified write. Prunes no
// backup. For putting back an earlier version of any size up to LargestWholeWrite.
// unfinished: the open record of a save of this file that stopped part-way, which the write
// extends. origin: what the copy of the file as it was is, in the backup index.
WriteResult WriteWholeSave(FileLayer &files, const std::string &savePath,
                           std::span<const std::uint8_t> bytes, const BackupPolicy &policy,
                           const JournalRecord *unfinished = nullptr,
                           BackupOrigin origin = BackupOrigin::BeforeRestore);

// The put-back of an unfinished save: the backup's bytes, under the record that points to
// them, which is cleared only once they are verified in the file.
WriteResult PutBackUnderRecord(FileLayer &files, const JournalRecord &record,
                               std::span<const std::uint8_t> bytes, const BackupPolicy &policy);

// A write refused before it began: nothing changed.
WriteResult Refused(std::string_view message, std::string_view reason = {});

// The reason for a failed call, from its errno.
std::string_view ReasonFor(int error);

} // namespace savedata
