// Every way a save can fail on its way to the disk: what it reports, what the file and the
// backups hold afterwards, and what the journal offers to put back.

#include "savedata/BackupIndex.h"
#include "savedata/Journal.h"
#include "savedata/SaveGuard.h"
#include "savedata/Sha256.h"
#include "savedata/UnfinishedSave.h"
#include "tests/core/SaveScene.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

class Pipeline : public SaveScene
{
protected:
    // Every finished copy holds the file as it was before the first save.
    void ExpectOnlyCopiesOfTheOriginal() const
    {
        for (const fs::path &copy : BackupFolder()) {
            EXPECT_TRUE(copy.extension() == ".bak") << copy << " is no finished copy";
            EXPECT_EQ(ReadFile(copy), original) << copy;
        }
    }

    // A save that runs out of disk at the treasury, after the first regions are written: it
    // leaves an unfinished save behind.
    WriteResult SaveStoppedPartWay()
    {
        FaultLayer files;
        files.FailAt(Call::Write, 5, ENOSPC);
        return Save(files);
    }
};

// A call failing before the first byte of the save changes: reported as failed, the file as
// it was, no copy that is not whole.
struct EarlyFault
{
    const char *name;
    Call call;
    int nth;
    Fault fault;
    int error;
    std::string_view message;
};

class EarlyFaults : public Pipeline, public ::testing::WithParamInterface<EarlyFault>
{};

TEST_P(EarlyFaults, LeaveTheFileAsItWas)
{
    const EarlyFault &row = GetParam();
    FaultLayer files;
    files.StrikeAt(row.call, row.nth, row.fault, row.error);
    const WriteResult result = Save(files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.message, row.message);
    EXPECT_FALSE(result.unfinished);
    EXPECT_EQ(ReadFile(path), original);
    ExpectOnlyCopiesOfTheOriginal();
    EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    EXPECT_EQ(files.OpenDescriptors(), 0);
    // Nothing of ours is in the file, so the guard knows it as loaded.
    EXPECT_EQ(CompareWithDisk(image), DiskState::AsKnown);
}

// Calls of a save with a backup, in order: open and look at the save, make the state and
// journal folders (each fsynced in its parent), lock the journal, make the backups folder the
// same way, create the copy, copy, fsync, close, rename, fsync the folder, look again, write
// the record the same way, then the four region writes.
INSTANTIATE_TEST_SUITE_P(
    Save, EarlyFaults,
    ::testing::Values(
        EarlyFault{"OpenOfTheSave", Call::Open, 1, Fault::Error, EACCES, texts::OpenFailed},
        EarlyFault{"JournalFolderMade", Call::MakeFolder, 1, Fault::Error, EACCES,
                   texts::BackupFailed},
        EarlyFault{"StateFolderSync", Call::SyncFolder, 1, Fault::Error, EIO, texts::BackupFailed},
        EarlyFault{"JournalFolderMadeSync", Call::SyncFolder, 2, Fault::Error, EIO,
                   texts::BackupFailed},
        EarlyFault{"Lock", Call::Lock, 1, Fault::Error, EWOULDBLOCK, texts::WriteFailed},
        EarlyFault{"BackupsFolderMadeSync", Call::SyncFolder, 3, Fault::Error, EIO,
                   texts::BackupFailed},
        EarlyFault{"BackupCreate", Call::Create, 2, Fault::Error, ENOSPC, texts::BackupFailed},
        EarlyFault{"BackupWrite", Call::Write, 1, Fault::Error, ENOSPC, texts::BackupFailed},
        EarlyFault{"BackupWriteOfZeroBytes", Call::Write, 1, Fault::Zero, 0, texts::BackupFailed},
        EarlyFault{"BackupTruncate", Call::Truncate, 1, Fault::Error, EIO, texts::BackupFailed},
        EarlyFault{"BackupSync", Call::Sync, 1, Fault::Error, EIO, texts::BackupFailed},
        EarlyFault{"BackupRename", Call::Rename, 1, Fault::Error, EIO, texts::BackupFailed},
        EarlyFault{"BackupFolderSync", Call::SyncFolder, 4, Fault::Error, EIO, texts::BackupFailed},
        EarlyFault{"JournalWrite", Call::Write, 2, Fault::Error, ENOSPC, texts::WriteFailed},
        EarlyFault{"JournalSync", Call::Sync, 2, Fault::Error, EIO, texts::WriteFailed},
        EarlyFault{"JournalRename", Call::Rename, 2, Fault::Error, EIO, texts::WriteFailed},
        EarlyFault{"JournalFolderSync", Call::SyncFolder, 5, Fault::Error, EIO, texts::WriteFailed},
        EarlyFault{"FirstRegionWriteOfZeroBytes", Call::Write, 3, Fault::Zero, 0,
                   texts::WriteFailed}),
    [](const ::testing::TestParamInfo<EarlyFault> &row) { return std::string(row.param.name); });

// What the disk said, in the player's words, under the message of the failed backup.
TEST_F(Pipeline, EachRefusalOfTheDiskIsToldAsItsReason)
{
    const std::vector<std::pair<int, std::string_view>> rows = {
        {ENOSPC, texts::why::NoSpace},     {EDQUOT, texts::why::NoSpace},
        {EFBIG, texts::why::NoSpace},      {EACCES, texts::why::NoPermission},
        {EPERM, texts::why::NoPermission}, {EROFS, texts::why::NoPermission},
        {ENOENT, texts::why::Missing},     {EIO, texts::why::DiskError},
        {EINVAL, texts::why::Unknown},
    };
    for (const auto &[error, reason] : rows) {
        SCOPED_TRACE(error);
        Reset();
        FaultLayer files;
        files.FailAt(Call::Write, 1, error); // the backup's copy
        const WriteResult result = Save(files);
        EXPECT_EQ(result.message, texts::BackupFailed);
        EXPECT_EQ(result.reason, reason);
        EXPECT_EQ(ReadFile(path), original);
    }
}

// Faults the save absorbs: it writes everything and says so.
TEST_F(Pipeline, AbsorbedFaultsStillWriteEverything)
{
    const struct
    {
        const char *name;
        Call call;
        int nth;
        Fault fault;
    } rows[] = {
        {"hole lookup unknown: the copy reads everything", Call::SeekExtent, 1, Fault::Error},
        {"interrupted region write", Call::Write, 3, Fault::Interrupt},
        {"short region write", Call::Write, 4, Fault::Short},
        {"short read of the copy", Call::Read, 1, Fault::Short},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        FaultLayer files;
        files.StrikeAt(row.call, row.nth, row.fault);
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Written);
        EXPECT_EQ(ReadFile(path), wanted);
        ASSERT_FALSE(result.backup.empty());
        EXPECT_EQ(ReadFile(result.backup), original);
    }
}

// A failure once regions are written: the file holds old and new regions, the journal says
// so, and putting the backup back gives the old file byte for byte.
TEST_F(Pipeline, APartWayFailureOffersTheStateBefore)
{
    const struct
    {
        const char *name;
        Call call;
        int nth;
        int error;
        std::string_view reason;
    } rows[] = {
        {"disk full at the treasury", Call::Write, 5, ENOSPC, texts::why::NoSpace},
        {"I/O error at the fleet", Call::Write, 6, EIO, texts::why::DiskError},
        {"fsync of the save", Call::Sync, 3, EIO, texts::why::DiskError},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        FaultLayer files;
        files.FailAt(row.call, row.nth, row.error);
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, texts::WriteFailed);
        EXPECT_EQ(result.reason, row.reason);
        EXPECT_TRUE(result.unfinished);
        ASSERT_FALSE(result.backup.empty());
        EXPECT_EQ(ReadFile(result.backup), original);
        EXPECT_NE(ReadFile(path), original);

        const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        ASSERT_TRUE(unfinished);
        EXPECT_EQ(unfinished->record.backupPath, result.backup.string());
        ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
        EXPECT_EQ(ReadFile(path), original);
        EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    }
}

// Found by fuzz_load: a failed close after a verified save that changed no byte left a record
// with nothing to put back.
TEST_F(Pipeline, AFailedCloseAfterAnUnchangedSaveOffersNothing)
{
    dir.Write("save.001", original);
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    FaultLayer files;
    files.FailAt(Call::Close, 3, EIO); // the copy's, the record's, then the save's
    const WriteResult result = SaveCommand(image, ReadTreasuryFleetFields(image), files, &policy);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_FALSE(result.unfinished);
    EXPECT_EQ(ReadFile(path), original);
    EXPECT_TRUE(JournalEntry::RecordedSaves(PosixFiles(), JournalFolder(policy)).empty());
}

TEST_F(Pipeline, NoKeepsThePartWayFileAndDropsTheRecord)
{
    ASSERT_TRUE(SaveStoppedPartWay().unfinished);
    const Bytes left = ReadFile(path);
    const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
    ASSERT_TRUE(unfinished);
    DropUnfinishedSave(PosixFiles(), *unfinished, policy);
    EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    EXPECT_EQ(ReadFile(path), left);
}

TEST_F(Pipeline, ARecordTheGameHasWrittenOverIsDroppedWithoutAsking)
{
    ASSERT_TRUE(SaveStoppedPartWay().unfinished);
    Bytes newer = ReadFile(path);
    newer[24000] ^= 1; // a byte no save of ours writes: the game saved since
    dir.Write("save.001", newer);
    EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    EXPECT_TRUE(JournalEntry::RecordedSaves(PosixFiles(), JournalFolder(policy)).empty());
    EXPECT_EQ(ReadFile(path), newer);
}

TEST_F(Pipeline, ASaveUnderWayInAnotherEditorIsNoUnfinishedOne)
{
    ASSERT_TRUE(SaveStoppedPartWay().unfinished);
    // The other editor's lock: an open file description of its own.
    auto other = JournalEntry::Take(PosixFiles(), JournalFolder(policy), RealSavePath(path));
    ASSERT_TRUE(other);
    EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    const WriteResult busy = Save();
    EXPECT_EQ(busy.outcome, SaveOutcome::Failed);
    EXPECT_EQ(busy.reason, texts::why::Busy);
    other.reset();
    EXPECT_TRUE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
}

// A retry after our own failure neither asks nor copies the half-written file; the copy from
// before the first attempt stays the one that holds the state before the save.
TEST_F(Pipeline, RetriesAfterAFailureKeepTheFirstCopy)
{
    policy.keep = 1;
    FaultLayer first;
    first.FailAt(Call::Write, 5, ENOSPC);
    const WriteResult failed = Save(first);
    ASSERT_TRUE(failed.unfinished);
    for (int attempt = 0; attempt < 25; ++attempt) {
        FaultLayer failing;
        failing.FailAt(Call::Write, 3, ENOSPC);
        SaveRun run(image, Fields(), failing, &policy);
        EXPECT_FALSE(run.ChangedOutside()) << attempt;
        const WriteResult again = run.Finish();
        EXPECT_EQ(again.outcome, SaveOutcome::Failed);
        EXPECT_EQ(again.backup, failed.backup);
    }
    SaveRun run(image, Fields(), PosixFiles(), &policy);
    EXPECT_FALSE(run.ChangedOutside());
    const WriteResult written = run.Finish();
    ASSERT_EQ(written.outcome, SaveOutcome::Written);
    EXPECT_EQ(written.backup, failed.backup);
    EXPECT_EQ(ReadFile(path), wanted);
    EXPECT_EQ(BackupFolder(), std::vector<fs::path>{failed.backup});
    EXPECT_EQ(ReadFile(failed.backup), original);
}

TEST_F(Pipeline, FailedSavesPruneNothing)
{
    policy.keep = 1;
    auto day = std::chrono::system_clock::now();
    policy.clock = [&day] { return day; };
    // Three verified saves of three edits: copies of the original and of the first two edits.
    for (std::uint8_t k = 0; k < 3; ++k) {
        image.BlockA()[6] = k;
        ASSERT_EQ(Save().outcome, SaveOutcome::Written);
    }
    day += std::chrono::days(30); // old enough to go, all but the newest and the first loaded
    const auto before = BackupFolder();
    ASSERT_EQ(before.size(), 3u);
    // A copy is made (by the first, the others find it), then the first region write fails:
    // nothing goes.
    for (int k = 0; k < 5; ++k) {
        FaultLayer files;
        files.FailAt(Call::Write, k == 0 ? 3 : 2, ENOSPC);
        ASSERT_EQ(Save(files).outcome, SaveOutcome::Failed);
    }
    const auto after = BackupFolder();
    EXPECT_EQ(after.size(), before.size() + 1) << "the file as it stands, copied once";
    for (const fs::path &copy : before)
        EXPECT_TRUE(std::find(after.begin(), after.end(), copy) != after.end()) << copy;
    // The next verified save keeps the copy it relies on and the file as first loaded.
    ASSERT_EQ(Save().outcome, SaveOutcome::Written);
    const auto kept = BackupFolder();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(ReadFile(kept.front()), original);
}

// The copy a save made is never pruned by that save, even when nothing else keeps it: the
// clock was set back, so its name sorts below a copy made before, and no copy counts as young.
TEST_F(Pipeline, ASaveNeverPrunesTheCopyItMade)
{
    policy.keep = 1;
    policy.keepYounger = std::chrono::system_clock::duration::zero();
    auto clock = std::chrono::system_clock::now() + std::chrono::days(30);
    policy.clock = [&clock] { return clock; };
    ASSERT_EQ(Save().outcome, SaveOutcome::Written); // a copy named a month ahead
    clock -= std::chrono::days(30);
    image.BlockA()[6] ^= 1; // the file now holds the first save's edit: a content of its own
    const WriteResult second = Save();
    ASSERT_EQ(second.outcome, SaveOutcome::Written);
    EXPECT_TRUE(fs::exists(second.backup)) << second.backup;
    EXPECT_EQ(BackupFolder().size(), 2u);
}

// The file changed under the save: nothing is extended, filled or reported as written.
TEST_F(Pipeline, AFileCutShortIsNeverExtended)
{
    fs::resize_file(path, 19367); // one byte short of the treasury, after the load
    const Bytes cut = ReadFile(path);
    const WriteResult result = Save();
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.reason, texts::why::SizeChanged);
    EXPECT_EQ(ReadFile(path), cut);
    EXPECT_TRUE(BackupFolder().empty());
}

// Another program changes the file's size under the writes. Before the first region write:
// the writes find it cut (and extend it) or grown, so the old bytes go back at the old size.
// After the size check: the read-back finds it. Never reported as written.
TEST_F(Pipeline, AFileChangedInSizeUnderTheWritesIsNeverReportedWritten)
{
    const auto grow = [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        const Bytes more(1000, 0x77);
        ASSERT_EQ(::write(fd, more.data(), more.size()), 1000);
        ::close(fd);
    };
    Bytes grownAfterTheWrites = wanted;
    grownAfterTheWrites.resize(wanted.size() + 1000, 0x77);
    const struct
    {
        const char *name;
        Call before; // the change comes just before the first call of this kind...
        int nth;     // ...of this number
        bool cut;    // cut to 100 bytes, else grown by 1000
        std::string_view message, reason;
        const Bytes &left;
    } rows[] = {
        {"cut before the first region write", Call::Write, 3, true, texts::WriteFailed,
         texts::why::SizeChanged, original},
        {"grown before the first region write", Call::Write, 3, false, texts::WriteFailed,
         texts::why::SizeChanged, original},
        {"grown after the size check, before the fsync", Call::Sync, 3, false, texts::VerifyFailed,
         texts::why::ReadBackDiffers, grownAfterTheWrites},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        FaultLayer files;
        files.BeforeCall(row.before, row.nth, [&] {
            if (row.cut)
                fs::resize_file(path, 100);
            else
                grow();
        });
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.reason, row.reason);
        EXPECT_FALSE(result.unfinished) << "nothing of ours is left alone in the file";
        EXPECT_EQ(ReadFile(path), row.left);
        EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    }
}

TEST_F(Pipeline, APutBackNeverStretchesAFileCutAgainWithZeros)
{
    // The put-back has written the old bytes whole; the file is cut again right after.
    struct CutBeforeTruncate : FaultLayer
    {
        fs::path cut;
        int truncates = 0;
        int Truncate(int fd, off_t size) override
        {
            if (++truncates == 2) // the backup's is the first
                fs::resize_file(cut, 0);
            return FaultLayer::Truncate(fd, size);
        }
    } files;
    files.cut = path;
    files.BeforeCall(Call::Write, 3, [&] { fs::resize_file(path, 100); });
    const WriteResult result = Save(files);
    EXPECT_EQ(result.outcome, SaveOutcome::Failed);
    EXPECT_EQ(result.reason, texts::why::SizeChanged);
    EXPECT_NE(ReadFile(path), Bytes(original.size(), 0));
}

// The hole lookup says there is no data where the file has some: at the end, or a leading hole
// over the first 4 KiB. The copy would hold zeros there; the guard's bytes say otherwise.
TEST_F(Pipeline, AHoleLookupThatMissesTheDataGivesNoCopyOfZeros)
{
    struct LyingHoles : FaultLayer
    {
        off_t firstData = -1; // -1: "no data up to the end" (ENXIO)
        bool lied = false;
        off_t SeekExtent(int fd, off_t offset, int whence) override
        {
            if (lied || whence != SEEK_DATA || offset != 0)
                return FaultLayer::SeekExtent(fd, offset, whence);
            lied = true;
            errno = ENXIO;
            return firstData;
        }
    };
    for (const off_t firstData : {off_t{-1}, off_t{4096}}) {
        SCOPED_TRACE(firstData);
        Reset();
        LyingHoles files;
        files.firstData = firstData;
        const WriteResult result = Save(files);
        EXPECT_TRUE(files.lied);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, texts::BackupFailed);
        EXPECT_TRUE(BackupsOf(path.string(), policy).empty());
        EXPECT_EQ(ReadFile(path), original);
    }
}

TEST_F(Pipeline, ACopyThatMeetsTheFileShrinkingFails)
{
    const struct
    {
        const char *name;
        Call call;
        int nth;
    } rows[] = {
        {"cut before the hole lookup (ENXIO)", Call::SeekExtent, 1},
        {"cut before the copy's read", Call::Read, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dir.Write("save.001", original);
        FaultLayer files;
        files.BeforeCall(row.call, row.nth, [&] { fs::resize_file(path, 0); });
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, texts::BackupFailed);
        EXPECT_TRUE(BackupFolder().empty()) << "no half copy is left";
        EXPECT_EQ(fs::file_size(path), 0u) << "and the save is not extended";
    }
}

// Another program writes the file while it is copied. Wherever the write falls, the copy is
// not named and no byte of the save is written: the copy stops at the first byte it reads
// that the guard did not see, however soon the file is changed back, and once it has read it
// all the file must still be what the guard saw.
TEST_F(Pipeline, AFileChangedDuringTheCopyIsNotWritten)
{
    Bytes newer = original;
    newer[24000] ^= 1;
    const Bytes growing(original.begin(), original.begin() + 24576);
    const struct
    {
        const char *name;
        const Bytes &before, &after;
        Call change; // the other program writes after, just before the first of these calls
        Call back;   // and writes before back just before the first of these (Count: never)
        std::string_view message;
        const Bytes &left;
    } rows[] = {
        {"rewritten at the same size once the copy is made", original, newer, Call::Rename,
         Call::Count, texts::WriteFailed, newer},
        {"still being written by another program: it grows", growing, original, Call::Rename,
         Call::Count, texts::WriteFailed, original},
        {"rewritten after the copy read it, before the copy is compared", original, newer,
         Call::Truncate, Call::Count, texts::BackupFailed, newer},
        // Back at the copy's first write, which a copy that compares never reaches.
        {"rewritten while the copy reads it, and back once the copy writes", original, newer,
         Call::Read, Call::Write, texts::BackupFailed, newer},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dir.path() / "state");
        dir.Write("save.001", row.before);
        ASSERT_TRUE(ReadBlocks(image, path.string()));
        FaultLayer files;
        // The copy's read is the second: the first is the guard's look.
        files.BeforeCall(row.change, row.change == Call::Read ? 2 : 1,
                         [&] { dir.Write("save.001", row.after); });
        files.BeforeCall(row.back, 1, [&] { dir.Write("save.001", row.before); });
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.reason, texts::why::ChangedDuring);
        EXPECT_EQ(ReadFile(path), row.left);
        // Nothing was written, and the copy may hold a moment of another program's write.
        EXPECT_TRUE(result.backup.empty());
        EXPECT_TRUE(BackupsOf(path.string(), policy).empty());
    }
}

TEST_F(Pipeline, OneFileReachedTwoWaysHasOneHistory)
{
    const fs::path link = dir.path() / "drive_c_link";
    fs::create_directory_symlink(dir.path(), link);
    EXPECT_EQ(RealSavePath((link / "save.001").string()), RealSavePath(path.string()));
    ASSERT_EQ(Save().outcome, SaveOutcome::Written);
    EXPECT_EQ(BackupsOf((link / "save.001").string(), policy), BackupsOf(path.string(), policy));
    EXPECT_EQ(BackupsOf(path.string(), policy).size(), 1u);
}

// Putting a whole earlier version back: any size, in place, verified, with a copy of what the
// file held first, and no copy pruned.
TEST_F(Pipeline, AWholeVersionOfAnySizeGoesBackInPlace)
{
    policy.keep = 1;
    ASSERT_EQ(Save().outcome, SaveOutcome::Written); // one copy already
    for (const std::size_t size : {std::size_t{19368}, std::size_t{25000}, std::size_t{40000}}) {
        SCOPED_TRACE(size);
        const Bytes before = ReadFile(path);
        const std::size_t copies = BackupsOf(path.string(), policy).size();
        struct stat was
        {};
        ASSERT_EQ(::stat(path.c_str(), &was), 0);
        const Bytes version = SaveBuilder(60 + static_cast<int>(size % 7), size).bytes();
        const WriteResult put = WriteWholeSave(PosixFiles(), path.string(), version, policy);
        ASSERT_TRUE(put) << put.reason;
        EXPECT_EQ(ReadFile(path), version);
        struct stat now
        {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino) << "the file keeps its inode";
        EXPECT_EQ(ReadFile(put.backup), before);
        EXPECT_EQ(BackupsOf(path.string(), policy).size(), copies + 1) << "nothing pruned";
    }
}

TEST_F(Pipeline, AWholeVersionStoppedPartWayIsOfferedBack)
{
    const Bytes version = SaveBuilder(70, 30000).bytes();
    FaultLayer files;
    files.FailAt(Call::Truncate, 2, EIO); // after the write, before the size is set
    const WriteResult put = WriteWholeSave(files, path.string(), version, policy);
    EXPECT_FALSE(put);
    EXPECT_TRUE(put.unfinished);
    const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
    ASSERT_TRUE(unfinished);
    ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
    EXPECT_EQ(ReadFile(path), original);
}

TEST_F(Pipeline, TheStartFindsEveryUnfinishedSaveAndOnlyThose)
{
    ASSERT_TRUE(SaveStoppedPartWay().unfinished);
    // A second save file whose save went through.
    const fs::path other = dir.Write("save.002", original);
    SaveImage second;
    ASSERT_TRUE(AllocWork(second));
    ASSERT_TRUE(ReadBlocks(second, other.string()));
    ASSERT_EQ(SaveCommand(second, Fields(), PosixFiles(), &policy).outcome, SaveOutcome::Written);

    const auto found = FindUnfinishedSaves(PosixFiles(), policy);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record.savePath, RealSavePath(path.string()));
}

TEST_F(Pipeline, ARecordWhoseBackupIsGoneIsDropped)
{
    const WriteResult failed = SaveStoppedPartWay();
    ASSERT_TRUE(failed.unfinished);
    fs::remove(failed.backup);
    EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy));
    EXPECT_TRUE(JournalEntry::RecordedSaves(PosixFiles(), JournalFolder(policy)).empty());
}

// Each call of the save failing in turn (EIO): a success has written everything, a failure has
// changed nothing or is offered back, and putting back gives the old file byte for byte.
TEST_F(Pipeline, EveryCallFailingEndsNewOrOldOrOffered)
{
    const std::vector<Call> calls = CallsOfACleanSave();
    for (unsigned n = 0; n < calls.size(); ++n) {
        SCOPED_TRACE(std::to_string(n) + " " + CallName(calls[n]));
        Reset();
        FaultLayer files;
        files.StrikeAtCallNumber(n, Fault::Error, EIO);
        const WriteResult result = Save(files);
        ExpectOnlyCopiesOfTheOriginal();
        EXPECT_EQ(files.OpenDescriptors(), 0);
        const Bytes now = ReadFile(path);
        if (result.outcome == SaveOutcome::Written) {
            EXPECT_EQ(now, wanted);
            continue;
        }
        EXPECT_FALSE(result.reason.empty());
        const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        EXPECT_EQ(unfinished.has_value(), result.unfinished);
        if (!result.unfinished) {
            EXPECT_EQ(now, original);
            continue;
        }
        ASSERT_TRUE(unfinished);
        ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
        EXPECT_EQ(ReadFile(path), original);
    }
}

TEST_F(Pipeline, ALargeFileCutUnderTheWritesIsPutBackFromItsBackup)
{
    // Above 4 MiB the guard does not hold the whole file: the backup is what goes back.
    Bytes large = original;
    large.resize(5u << 20); // zeros: the copy writes only its first chunk
    dir.Write("save.001", large);
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    FaultLayer files;
    files.BeforeCall(Call::Write, 3, [&] { fs::resize_file(path, 100); });
    const WriteResult result = Save(files);
    EXPECT_EQ(result.reason, texts::why::SizeChanged);
    EXPECT_FALSE(result.unfinished);
    EXPECT_EQ(ReadFile(path), large);
}

TEST_F(Pipeline, APutBackThatFailsIsOfferedAgain)
{
    FaultLayer files;
    files.BeforeCall(Call::Write, 3, [&] { fs::resize_file(path, 100); });
    files.FailAt(Call::Write, 7, EIO); // the put-back's write, after the four regions
    const WriteResult result = Save(files);
    EXPECT_EQ(result.reason, texts::why::SizeChanged);
    EXPECT_TRUE(result.unfinished);
}

// A cut under the writes, then each call from the cut on failing in turn, the put-back's
// included: the file ends as it was, or is offered back and that gives it as it was, or (the
// put-back not done) the failure names a whole copy of it. Above 4 MiB the put-back reads
// the backup, so its calls fail too.
TEST_F(Pipeline, EveryCallAfterACutFailingEndsOldOrOffered)
{
    for (const std::size_t size : {original.size(), std::size_t{5u << 20}}) {
        Bytes before = original;
        before.resize(size);
        const auto prepare = [&] {
            fs::remove_all(dir.path() / "state");
            dir.Write("save.001", before);
            ASSERT_TRUE(ReadBlocks(image, path.string()));
            image.BlockA()[5] ^= 0x5A;
        };
        prepare();
        FaultLayer probe;
        int cutAt = 0;
        probe.BeforeCall(Call::Write, 3, [&] {
            cutAt = probe.TotalCalls();
            fs::resize_file(path, 100);
        });
        ASSERT_EQ(Save(probe).reason, texts::why::SizeChanged);
        for (int n = cutAt; n < probe.TotalCalls(); ++n) {
            SCOPED_TRACE(std::to_string(size) + " bytes, call " + std::to_string(n) + " " +
                         CallName(probe.Trace()[static_cast<std::size_t>(n)]));
            prepare();
            FaultLayer files;
            files.BeforeCall(Call::Write, 3, [&] { fs::resize_file(path, 100); });
            files.StrikeAtCallNumber(static_cast<unsigned>(n), Fault::Error, EIO);
            const WriteResult result = Save(files);
            EXPECT_EQ(result.outcome, SaveOutcome::Failed);
            EXPECT_EQ(files.OpenDescriptors(), 0);
            if (const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy)) {
                EXPECT_TRUE(result.unfinished);
                ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
            }
            if (ReadFile(path) == before)
                continue;
            // Not offered: the cut is another program's, whose writes may follow. The file
            // stays as left, and the failure names the copy of the state before.
            EXPECT_TRUE(result.unfinished);
            ASSERT_FALSE(result.backup.empty());
            EXPECT_TRUE(ReadFile(result.backup) == before);
        }
    }
}

TEST_F(Pipeline, NoStateFolderMeansNoSave)
{
    policy.folder.clear();
    const WriteResult result = Save();
    EXPECT_EQ(result.message, texts::BackupFailed);
    EXPECT_EQ(result.reason, texts::why::NoStateFolder);
    EXPECT_EQ(ReadFile(path), original);
}

// The put-back itself failing at each of its calls (EIO): it has put the file back, or the
// record that points to the state before is still there and a later はい gives it.
TEST_F(Pipeline, APutBackFailingAtAnyCallIsOfferedAgain)
{
    const auto leaveUnfinished = [&] {
        Reset();
        const WriteResult failed = SaveStoppedPartWay();
        EXPECT_TRUE(failed.unfinished);
        return failed.backup;
    };
    leaveUnfinished();
    FaultLayer probe;
    ASSERT_TRUE(PutBackUnfinishedSave(
        probe, *FindUnfinishedSave(PosixFiles(), path.string(), policy), policy));
    for (int n = 0; n < probe.TotalCalls(); ++n) {
        SCOPED_TRACE(std::to_string(n) + " " +
                     CallName(probe.Trace()[static_cast<std::size_t>(n)]));
        const fs::path first = leaveUnfinished();
        const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        ASSERT_TRUE(unfinished);
        FaultLayer files;
        files.StrikeAtCallNumber(static_cast<unsigned>(n), Fault::Error, EIO);
        const WriteResult put = PutBackUnfinishedSave(files, *unfinished, policy);
        EXPECT_EQ(files.OpenDescriptors(), 0);
        const auto again = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        if (put) {
            EXPECT_EQ(ReadFile(path), original);
            EXPECT_FALSE(again);
            continue;
        }
        EXPECT_EQ(put.message, texts::PutBackFailed);
        if (!again) { // nothing left to offer: only when the file is the state before
            EXPECT_EQ(ReadFile(path), original);
            continue;
        }
        EXPECT_EQ(again->record.backupPath, first.string()) << "still the first save's copy";
        ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *again, policy));
        EXPECT_EQ(ReadFile(path), original);
    }
}

// Found by trying: after 上書き はい, Block B carries the loaded image's fleet bytes, so a write
// that stopped after it was taken for another program's and nothing was offered.
TEST_F(Pipeline, AFailedOverwriteOfTheGamesVersionIsOfferedBackToIt)
{
    Bytes game = original;
    for (std::uint8_t &byte : game)
        byte ^= 0x77; // the game saved since the load, every byte changed
    dir.Write("save.001", game);
    for (const int failAt : {4, 5, 6}) { // Block B, the treasury, the fleet
        SCOPED_TRACE(failAt);
        fs::remove_all(dir.path() / "state");
        dir.Write("save.001", game);
        FaultLayer files;
        files.FailAt(Call::Write, failAt, ENOSPC);
        TreasuryFleetFields fields = Fields();
        fields.Fleet[0] = (fields.Fleet[0] + 7) % 256; // a fleet edit: Block B holds the old
        SaveRun run(image, fields, files, &policy);
        ASSERT_TRUE(run.ChangedOutside());
        const WriteResult result = run.Finish();
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.reason, texts::why::NoSpace) << "the disk's reason, not another program";
        EXPECT_TRUE(result.unfinished);
        EXPECT_EQ(result.backupOrigin, BackupOrigin::GamesVersion);
        ASSERT_FALSE(result.backup.empty());
        EXPECT_EQ(ReadFile(result.backup), game);
        const auto entries = ReadBackupIndex(PosixFiles(), policy.folder);
        const BackupEntry *entry = FindBackupEntry(entries, result.backup.filename().string());
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->origin, BackupOrigin::GamesVersion);
        // At once, and after a kill at the next start: the game's version is offered back.
        const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        ASSERT_TRUE(unfinished);
        EXPECT_EQ(unfinished->record.backupPath, result.backup.string());
        ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
        EXPECT_EQ(ReadFile(path), game);
        // Put back, the game's version is still the game's: not taken for a write of ours.
        EXPECT_NE(WrittenContent(PosixFiles(), policy.folder, BackupPrefix(path.string())),
                  DigestOfFile(PosixFiles(), path));
    }
}

// Found by trying: a record may name any file and any "backup"; はい replaced an unrelated
// file. Each forgery is dropped unasked, named for the next message, and writes nothing.
TEST_F(Pipeline, ARecordThatCannotBeTrustedIsDroppedAndNamed)
{
    const Bytes victimBytes(30000, 0x42);
    const struct
    {
        const char *name;
        std::function<void(JournalRecord &, const fs::path &victim)> forge;
        bool underVictimsKey; // filed under the key of the file it names
    } rows[] = {
        {"an unrelated file, with our backup",
         [](JournalRecord &r, const fs::path &victim) { r.savePath = victim.string(); }, true},
        {"a backup outside the backups folder",
         [this](JournalRecord &r, const fs::path &) {
             const fs::path outside = dir.path() / fs::path(r.backupPath).filename();
             fs::copy_file(r.backupPath, outside);
             r.backupPath = outside.string();
         },
         false},
        {"another save's name for the backup",
         [this](JournalRecord &r, const fs::path &) {
             const std::string name = BackupPrefix((dir.path() / "save.009").string()) +
                                      fs::path(r.backupPath)
                                          .filename()
                                          .string()
                                          .substr(BackupPrefix(path.string()).size());
             fs::copy_file(r.backupPath, policy.folder / name);
             r.backupPath = (policy.folder / name).string();
         },
         false},
        {"a backup whose content is not the hash kept",
         [](JournalRecord &r, const fs::path &) { r.backupDigest[0] ^= 1; }, false},
        {"the save by a path that is not its real one",
         [this](JournalRecord &r, const fs::path &) {
             fs::create_directory_symlink(dir.path(), dir.path() / "link");
             r.savePath = (dir.path() / "link" / "save.001").string();
         },
         false},
        {"a record filed under another file's key", [](JournalRecord &, const fs::path &) {}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        fs::remove_all(dir.path() / "link");
        const fs::path victim = dir.Write("victim.dat", victimBytes);
        ASSERT_TRUE(SaveStoppedPartWay().unfinished);
        const fs::path folder = JournalFolder(policy);
        const fs::path real = folder / (JournalKey(RealSavePath(path.string())) + ".record");
        auto record = DecodeRecord(ReadFile(real));
        ASSERT_TRUE(record);
        const std::string named = record->savePath;
        row.forge(*record, victim);
        fs::remove(real);
        const std::string key =
            JournalKey(row.underVictimsKey ? victim.string() : RealSavePath(path.string()));
        const Bytes forged = EncodeRecord(*record);
        dir.Write(fs::relative(folder / (key + ".record"), dir.path()).string(), forged);
        const Bytes mixed = ReadFile(path);

        std::vector<std::string> refused;
        EXPECT_TRUE(FindUnfinishedSaves(PosixFiles(), policy, &refused).empty());
        EXPECT_EQ(refused, std::vector<std::string>{record->savePath});
        EXPECT_FALSE(fs::exists(folder / (key + ".record"))) << "dropped";
        EXPECT_EQ(ReadFile(victim), victimBytes);
        EXPECT_EQ(ReadFile(path), mixed);
        (void)named;
    }
}

// Found by trying: four sparse 1 GiB files of a record's name were read at every start and
// load; leftovers of stopped runs were never removed at the start.
TEST_F(Pipeline, OversizedRecordsAndLeftoversDoNotStallTheStart)
{
    const fs::path journal = JournalFolder(policy);
    fs::create_directories(journal);
    fs::create_directories(policy.folder);
    const auto sparse = [](const fs::path &file, std::uintmax_t size) {
        std::ofstream(file, std::ios::binary) << "x";
        fs::resize_file(file, size);
    };
    for (const char *key :
         {"0123456789abcdef", "fedcba9876543210", "00000000000000aa", "00000000000000bb"})
        sparse(journal / (std::string(key) + ".record"), 1ull << 30);
    // Not of our name forms: left as they are, however large.
    const std::vector<fs::path> others = {journal / "notes.record", journal / "0123.record",
                                          policy.folder / "save.001.keep.tmp",
                                          journal / "0123456789abcdef.record.tmp.keep"};
    for (const fs::path &other : others)
        sparse(other, 1ull << 30);
    // Leftovers of stopped runs: a temporary record, a half-made copy, the index's.
    const std::string stamp = "20200101T000000.000000Z.00";
    const std::vector<fs::path> leftovers = {
        journal / "0123456789abcdef.record.tmp",
        policy.folder / (BackupPrefix(path.string()) + stamp + ".tmp"),
        policy.folder / (std::string(BackupIndexName) + ".tmp")};
    for (const fs::path &leftover : leftovers)
        std::ofstream(leftover) << "left";
    // A copy another editor is writing right now stays.
    const fs::path writing = policy.folder / ("save.002.00000000." + stamp + ".tmp");
    std::ofstream(writing) << "busy";
    const int held = ::open(writing.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    FaultLayer files;
    const auto started = std::chrono::steady_clock::now();
    SweepStateFolders(files, policy);
    EXPECT_TRUE(FindUnfinishedSaves(files, policy).empty());
    EXPECT_TRUE(!FindUnfinishedSave(files, path.string(), policy));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_LT(files.Calls(Call::Read), 4) << "no record of over 64 KiB is read";
    for (const char *key : {"0123456789abcdef", "00000000000000bb"})
        EXPECT_FALSE(fs::exists(journal / (std::string(key) + ".record"))) << key;
    for (const fs::path &other : others)
        EXPECT_EQ(fs::file_size(other), 1ull << 30) << other;
    for (const fs::path &leftover : leftovers)
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    EXPECT_TRUE(fs::exists(writing));
    ::close(held);
}

// Found by trying: EIO taken for a size change, a missing file or another program; a listing
// failure after a verified save turned it into an error.
TEST_F(Pipeline, EachFailureIsToldByTheCallThatFailed)
{
    // The pre-write look: the last fstat before the first region write of a clean save.
    const std::vector<Call> calls = CallsOfACleanSave();
    int writes = 0, stats = 0, lookStat = 0, listings = 0;
    for (const Call call : calls) {
        writes += call == Call::Write;
        if (call == Call::Stat && writes < 3)
            lookStat = ++stats;
        else if (call == Call::Stat)
            ++stats;
        listings += call == Call::ListFolder;
    }
    const struct
    {
        const char *name;
        Call call;
        int nth;
        SaveOutcome outcome;
        std::string_view message, reason;
    } rows[] = {
        {"the first fstat of the save", Call::Stat, 1, SaveOutcome::Failed, texts::WriteFailed,
         texts::why::DiskError},
        {"the first read of the save", Call::Read, 1, SaveOutcome::Failed, texts::WriteFailed,
         texts::why::DiskError},
        {"creating the state folder", Call::MakeFolder, 1, SaveOutcome::Failed, texts::BackupFailed,
         texts::why::DiskError},
        {"creating the backups folder", Call::MakeFolder, 4, SaveOutcome::Failed,
         texts::BackupFailed, texts::why::DiskError},
        {"the look right before the first write", Call::Stat, lookStat, SaveOutcome::Failed,
         texts::WriteFailed, texts::why::DiskError},
        {"listing old copies after the verified save",
         Call::ListFolder,
         listings,
         SaveOutcome::Written,
         texts::Written,
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        FaultLayer files;
        files.FailAt(row.call, row.nth, EIO);
        const WriteResult result = Save(files);
        EXPECT_EQ(files.Struck(), row.call) << "the fault struck";
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.reason, row.reason);
        if (row.outcome == SaveOutcome::Written) {
            EXPECT_EQ(result.pruneProblem, texts::why::DiskError) << "a second line";
            EXPECT_EQ(ReadFile(path), wanted);
            SaveRun next(image, Fields(), PosixFiles(), &policy);
            EXPECT_FALSE(next.ChangedOutside()) << "the editor's own write is known";
        } else {
            EXPECT_EQ(ReadFile(path), original);
        }
    }
}

TEST(JournalRecord, RoundTripsAndRefusesAnyDamage)
{
    const JournalRecord record{"/saves/save.001",
                               "/state/backups/x.bak",
                               FileDigest{9, 8, 7},
                               25000,
                               25000,
                               {{0, {1, 2, 3}}, {19364, {4, 5, 6, 7}}}};
    const Bytes encoded = EncodeRecord(record);
    EXPECT_EQ(DecodeRecord(encoded), record);
    for (std::size_t cut = 0; cut < encoded.size(); cut += 7)
        EXPECT_FALSE(DecodeRecord(std::span(encoded).first(cut))) << cut;
    for (std::size_t at = 0; at < encoded.size(); at += 5) {
        Bytes damaged = encoded;
        damaged[at] ^= 0x10;
        EXPECT_FALSE(DecodeRecord(damaged)) << at;
    }
}

// A record whose seal is right but whose fields do not add up: written by no editor.
TEST(JournalRecord, RefusesAResealedRecordThatDoesNotAddUp)
{
    const JournalRecord record{
        "/saves/save.001",      "/state/backups/x.bak", FileDigest{9, 8, 7}, 25000, 25000,
        {{19364, {4, 5, 6, 7}}}};
    const Bytes encoded = EncodeRecord(record);
    const Bytes body(encoded.begin(), encoded.end() - 32); // the SHA-256 seal is the last 32
    // The magic line (23), the two paths with their lengths, the backup's digest (32), the
    // sizes: then the count.
    constexpr std::size_t CountAt = 23 + 8 + 15 + 8 + 20 + 32 + 8 + 8;
    ASSERT_EQ(body[CountAt], 1);
    Bytes trailing = body;
    trailing.push_back(0);
    Bytes oneMore = body;
    oneMore[CountAt] = 2;
    Bytes fieldPastTheEnd = body;
    fieldPastTheEnd[CountAt + 16] = 5; // the region's length: one byte more than it holds
    const auto seal = [](Bytes bytes) {
        Sha256 sum;
        sum.Update(bytes);
        const FileDigest digest = sum.Finish();
        bytes.insert(bytes.end(), digest.begin(), digest.end());
        return bytes;
    };
    ASSERT_EQ(DecodeRecord(seal(body)), record);
    for (const auto &[name, bytes] : {std::pair{"a byte after the regions", trailing},
                                      {"one region more than it holds", oneMore},
                                      {"a region longer than what follows", fieldPastTheEnd}}) {
        EXPECT_FALSE(DecodeRecord(seal(bytes))) << name;
    }
}

} // namespace
