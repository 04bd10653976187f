// A save stopped at every call it makes, as a kill would stop it, and saves beside a program
// that rewrites the file: afterwards the file is the new one or the old one, byte for byte, or
// the journal puts the old one back; every backup is whole.

#include "savedata/Restore.h"
#include "savedata/UnfinishedSave.h"
#include "tests/core/SaveScene.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/MessageTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// The game's own version of the save differs from it in every byte, so any mix shows.
Bytes GamesVersionOf(Bytes bytes)
{
    for (std::uint8_t &byte : bytes)
        byte ^= 0x77;
    return bytes;
}

class Crash : public SaveScene
{
protected:
    // The save in a child process, stopped before call number stop; its exit status.
    int SaveStoppedAt(unsigned stop)
    {
        const pid_t child = fork();
        if (child == 0) {
            FaultLayer files;
            files.SkipSync(); // a kill, not a power cut: what was written is in the file
            files.StrikeAtCallNumber(stop, Fault::Stop);
            const WriteResult result = Save(files);
            _exit(result.outcome == SaveOutcome::Written ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void ExpectWholeBackups() const
    {
        for (const fs::path &copy : BackupFolder()) {
            if (copy.extension() == ".bak")
                EXPECT_EQ(ReadFile(copy), original) << copy;
            else
                EXPECT_EQ(copy.extension(), ".tmp") << copy;
        }
    }

    // What the next start or load sees, and what the offered put-back gives.
    void ExpectNewOrOldOrPutBack()
    {
        const Bytes now = ReadFile(path);
        const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
        if (now == original) {
            EXPECT_FALSE(unfinished) << "nothing to put back";
        } else if (now != wanted) {
            ASSERT_TRUE(unfinished) << "a mixed file must be offered back";
        }
        if (unfinished) {
            ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), *unfinished, policy));
            EXPECT_EQ(ReadFile(path), original);
        }
        SaveImage next;
        ASSERT_TRUE(AllocWork(next));
        EXPECT_TRUE(ReadBlocks(next, path.string())) << "the next load takes the file";
    }
};

TEST_F(Crash, StoppedAtEveryCallEndsNewOrOld)
{
    const std::vector<Call> calls = CallsOfACleanSave();
    ASSERT_GT(calls.size(), 20u);
    std::cout << "stopping the save at each of its " << calls.size() << " calls\n";

    for (unsigned stop = 0; stop < calls.size(); ++stop) {
        SCOPED_TRACE(std::string("stopped before call ") + std::to_string(stop) + " (" +
                     CallName(calls[stop]) + ")");
        Reset();
        ASSERT_EQ(SaveStoppedAt(stop), StoppedStatus);
        ExpectWholeBackups();
        ExpectNewOrOldOrPutBack();
    }
}

// The recovery itself stopped at each of its calls: a put-back of a save that stopped part-way,
// a 履歴 restore, and a restore while such a save is still unfinished. The next start either
// asks, and はい gives the state before the first unfinished write byte for byte, or finds the
// file already in a finished state.
TEST_F(Crash, AStoppedPutBackOrRestoreIsOfferedAgain)
{
    enum class Kind { PutBack, Restore, RestoreOverUnfinished };
    struct Scene
    {
        Bytes before;                // what the question must give back
        std::vector<Bytes> finished; // what the file may hold with nothing asked
        fs::path backup;             // the copy the question must name
        std::function<void(FileLayer &)> run;
    };
    // Builds the scene afresh: the state folder and the file as that recovery meets them.
    const auto scene = [&](Kind kind) {
        Reset();
        Scene made;
        if (kind == Kind::PutBack || kind == Kind::RestoreOverUnfinished) {
            FaultLayer failing;
            failing.FailAt(Call::Write, 5, ENOSPC); // the treasury, after Block A and B
            const WriteResult failed = Save(failing);
            EXPECT_TRUE(failed.unfinished);
            const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
            EXPECT_TRUE(unfinished);
            if (kind == Kind::PutBack) {
                made = {
                    original, {original}, failed.backup, [this, save = *unfinished](FileLayer &f) {
                        PutBackUnfinishedSave(f, save, policy);
                    }};
            } else { // 履歴 picks another version while the save is still unfinished
                const Bytes version = SaveBuilder(77, 24000).bytes();
                const fs::path copy = dir.Write("version.bak", version);
                made = {original, {original, version}, failed.backup, [this, copy](FileLayer &f) {
                            RestoreVersion(path.string(), copy.string(), policy, f);
                        }};
            }
        } else {
            const WriteResult saved = Save();
            EXPECT_EQ(saved.outcome, SaveOutcome::Written);
            made = {wanted, {wanted, original}, {}, [this, copy = saved.backup](FileLayer &f) {
                        RestoreVersion(path.string(), copy.string(), policy, f);
                    }};
        }
        return made;
    };
    for (const Kind kind : {Kind::PutBack, Kind::Restore, Kind::RestoreOverUnfinished}) {
        const char *name = kind == Kind::PutBack   ? "put-back"
                           : kind == Kind::Restore ? "restore"
                                                   : "restore over an unfinished save";
        FaultLayer probe;
        scene(kind).run(probe);
        const std::vector<Call> calls = probe.Trace();
        ASSERT_GT(calls.size(), 20u);
        std::cout << "stopping the " << name << " at each of its " << calls.size() << " calls\n";
        for (unsigned stop = 0; stop < calls.size(); ++stop) {
            SCOPED_TRACE(std::string(name) + " stopped before call " + std::to_string(stop) + " (" +
                         CallName(calls[stop]) + ")");
            Scene at = scene(kind);
            const pid_t child = fork();
            if (child == 0) {
                FaultLayer files;
                files.SkipSync();
                files.StrikeAtCallNumber(stop, Fault::Stop);
                at.run(files);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == StoppedStatus);
            // The next start.
            const auto offered = FindUnfinishedSaves(PosixFiles(), policy);
            if (offered.empty()) {
                const Bytes now = ReadFile(path);
                EXPECT_TRUE(std::find(at.finished.begin(), at.finished.end(), now) !=
                            at.finished.end())
                    << "a file left mixed must be offered back";
                continue;
            }
            ASSERT_EQ(offered.size(), 1u);
            if (!at.backup.empty()) {
                EXPECT_EQ(offered[0].record.backupPath, at.backup.string());
            }
            ASSERT_TRUE(PutBackUnfinishedSave(PosixFiles(), offered[0], policy));
            EXPECT_EQ(ReadFile(path), at.before);
        }
    }
}

// For a power cut the order of the calls carries the promise: the copy and the record are
// fsynced, named and their folders fsynced before the first write of the save, and so are the
// new folders that hold them (state, journal, backups) in theirs.
TEST_F(Crash, BackupAndRecordAreDurableBeforeTheFirstWrite)
{
    FaultLayer files;
    ASSERT_EQ(Save(files).outcome, SaveOutcome::Written);
    const std::vector<Call> &calls = files.Trace();
    // The writes: the copy's, the record's, the four regions, then the backups' index.
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == Call::Write)
            writes.push_back(i);
    }
    ASSERT_EQ(writes.size(), 7u);
    const auto before = [&](Call call, std::size_t end) {
        return std::count(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(end), call);
    };
    const std::size_t firstRegion = writes[2];
    EXPECT_EQ(before(Call::Sync, firstRegion), 2);
    EXPECT_EQ(before(Call::Rename, firstRegion), 2);
    EXPECT_EQ(before(Call::SyncFolder, firstRegion), 5);
}

// Two interleavings of a game's rewrite with a save, replayed call by call: the game's write
// lands between ours, so the file ends holding bytes of both. The save reports failure, offers
// nothing back over the game's bytes and does not take them for a half-write of its own: the
// next save makes a new backup, and it is that file exactly.
TEST_F(Crash, AGameWritingBetweenOurWritesLeavesAMixThatIsNeverCalledOurs)
{
    const Bytes game = GamesVersionOf(original);
    const std::size_t half = game.size() / 2;
    const auto gameWrites = [&](std::size_t from, std::size_t to, bool truncate) {
        const int fd = ::open(path.c_str(), O_WRONLY | (truncate ? O_TRUNC : 0));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, game.data() + from, to - from, static_cast<off_t>(from)),
                  static_cast<ssize_t>(to - from));
        ::close(fd);
    };
    const struct
    {
        const char *name;
        int beforeWrite; // the save's writes: the copy, the record, then the regions
        bool halfNow;    // the game writes its first half only, the second after the save
        std::string_view message, reason;
    } rows[] = {
        {"whole rewrite between Block A and Block B", 4, false, texts::VerifyFailed,
         texts::why::ReadBackDiffers},
        {"first half before our regions, second after the put-back", 3, true, texts::WriteFailed,
         texts::why::SizeChanged},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        FaultLayer files;
        files.BeforeCall(Call::Write, row.beforeWrite,
                         [&] { gameWrites(0, row.halfNow ? half : game.size(), true); });
        const WriteResult result = Save(files);
        EXPECT_EQ(result.outcome, SaveOutcome::Failed);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.reason, row.reason);
        if (row.halfNow)
            gameWrites(half, game.size(), false);
        const Bytes mix = ReadFile(path);
        ASSERT_EQ(mix.size(), original.size());
        EXPECT_NE(mix, original);
        EXPECT_NE(mix, game);
        EXPECT_FALSE(FindUnfinishedSave(PosixFiles(), path.string(), policy))
            << "the game's bytes are never put back over";

        const WriteResult next = Save();
        ASSERT_EQ(next.outcome, SaveOutcome::Written) << next.message << " " << next.reason;
        EXPECT_EQ(ReadFile(next.backup), mix) << "the copy is the file as it stood";
    }
}

// What two writers can leave in a file: each write lands whole (the kernel takes the file's
// lock for it), so between the points where a write of either side starts or ends, the file
// holds one version throughout. It can be shorter only while the other program's last write
// is under way, and then ends in that write's bytes. A copy that mixes versions anywhere else,
// is cut short elsewhere or has a hole where data was, was not taken from the file as it stood.
class PiecesOfWholeWrites
{
public:
    using Version = std::pair<std::string, Bytes>;
    // lastWrite: where the other program's last write starts, and what it writes.
    PiecesOfWholeWrites(std::vector<std::size_t> cuts, std::vector<Version> versions,
                        std::size_t lastWriteFrom, const Version &lastWrite)
        : cuts_(std::move(cuts)), versions_(std::move(versions)), lastWriteFrom_(lastWriteFrom),
          lastWrite_(lastWrite)
    {
        std::sort(cuts_.begin(), cuts_.end());
    }

    // Empty when the bytes are such a file; else which version each piece holds.
    std::string Fault(const Bytes &bytes) const
    {
        const std::size_t size = versions_.front().second.size();
        const bool underWay = bytes.size() < size && bytes.size() > lastWriteFrom_;
        bool whole = bytes.size() == size || underWay;
        std::string pieces;
        std::size_t from = 0;
        for (const std::size_t to : cuts_) {
            const std::size_t end = std::min(to, bytes.size());
            const std::string holder = HolderOf(bytes, from, end);
            if (underWay && from >= lastWriteFrom_)
                whole = whole && Holds(bytes, from, end, lastWrite_.second);
            else
                whole = whole && holder != "none";
            pieces += " [" + std::to_string(from) + ", " + std::to_string(to) + ") " + holder;
            from = to;
            if (to >= bytes.size())
                break;
        }
        return whole ? std::string() : std::to_string(bytes.size()) + " bytes:" + pieces;
    }

private:
    static bool Holds(const Bytes &bytes, std::size_t from, std::size_t to, const Bytes &version)
    {
        return from < to && std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                       bytes.begin() + static_cast<std::ptrdiff_t>(to),
                                       version.begin() + static_cast<std::ptrdiff_t>(from));
    }

    std::string HolderOf(const Bytes &bytes, std::size_t from, std::size_t to) const
    {
        std::string holders;
        for (const auto &[name, version] : versions_) {
            if (Holds(bytes, from, to, version))
                holders += (holders.empty() ? "" : "/") + name;
        }
        return holders.empty() ? "none" : holders;
    }

    std::vector<std::size_t> cuts_;
    std::vector<Version> versions_;
    std::size_t lastWriteFrom_;
    Version lastWrite_;
};

// A program rewriting the save the way games do (truncate, then write it again) while saves
// run. Neither side waits for the other, so the file itself can come to hold a mix: the game's
// first half and our regions after a save that failed part-way, or the put-back of a save
// whose file was cut under it, followed by the game's second half. A later save copies such a
// file faithfully, and that copy is what the file held before it; so is the copy of a file
// the game was still writing, if it stayed so through the whole save. What must hold: a save
// that reports success has a backup, and every backup ever named is made of whole writes of
// either side, never of a copy that read two states of the file.
TEST_F(Crash, SavesBesideARewriterNeverReportAWrongSuccess)
{
    const Bytes game = GamesVersionOf(original);
    Bytes ours = game; // a save over the game's version
    const auto overlay = [&](std::size_t offset, std::size_t size) {
        std::copy_n(wanted.begin() + static_cast<std::ptrdiff_t>(offset), size,
                    ours.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    overlay(BlockAOffset, BlockASize);
    overlay(BlockBOffset, BlockBSize);
    overlay(TreasuryOffset, TreasurySize);
    const std::size_t half = game.size() / 2;
    const PiecesOfWholeWrites whole(
        {BlockBOffset, half, FleetOffset, FleetOffset + FleetSize, BlockBOffset + BlockBSize,
         TreasuryOffset, TreasuryOffset + TreasurySize, game.size()},
        {{"original", original}, {"wanted", wanted}, {"game", game}, {"ours", ours}}, half,
        {"game", game});

    std::atomic<bool> done{false};
    std::atomic<int> started{0}, finished{0};
    std::thread rewriter([&] {
        for (unsigned round = 0; !done; ++round) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0)
                continue;
            EXPECT_EQ(::write(fd, game.data(), half), static_cast<ssize_t>(half));
            EXPECT_EQ(::write(fd, game.data() + half, game.size() - half),
                      static_cast<ssize_t>(game.size() - half));
            ::close(fd);
            // Now and then the game leaves the file alone for a moment, and now and then for
            // a whole save, however slow the machine.
            if (round % 16 == 15) {
                const int before = started;
                while (!done && finished <= before)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(round % 2 == 0 ? 3000 : 500));
            }
        }
    });
    int written = 0, saves = 0;
    std::map<std::string, int> reasons;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // At least 300 saves, more (bounded) until one has gone through beside the rewriter.
    for (; saves < 300 || (written == 0 && std::chrono::steady_clock::now() < deadline); ++saves) {
        ++started;
        const WriteResult result = Save();
        ++finished;
        // The copy a message names is whole, whatever the outcome.
        if (!result.backup.empty()) {
            EXPECT_EQ(whole.Fault(ReadFile(result.backup)), "") << "save " << saves;
        }
        if (result.outcome != SaveOutcome::Written) {
            ++reasons[std::string(result.message) + " " + std::string(result.reason)];
            continue;
        }
        ++written;
        EXPECT_FALSE(result.backup.empty());
    }
    done = true;
    rewriter.join();
    for (const fs::path &copy : BackupFolder()) {
        if (copy.extension() == ".bak") {
            EXPECT_EQ(whole.Fault(ReadFile(copy)), "") << copy;
        }
    }
    for (const auto &[why, count] : reasons)
        std::cout << count << " x " << why << "\n";
    std::cout << written << " of " << saves << " saves beside the rewriter succeeded\n";
    // Once the rewriter has stopped, a save goes through and changes exactly its regions.
    Bytes expected = ReadFile(path);
    ASSERT_EQ(expected.size(), original.size());
    for (const auto &[offset, size] : {std::pair{BlockAOffset, BlockASize},
                                       {BlockBOffset, BlockBSize},
                                       {TreasuryOffset, TreasurySize}})
        std::copy_n(wanted.begin() + static_cast<std::ptrdiff_t>(offset), size,
                    expected.begin() + static_cast<std::ptrdiff_t>(offset));
    const WriteResult last = Save();
    ASSERT_EQ(last.outcome, SaveOutcome::Written) << last.message << " " << last.reason;
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_GT(written, 0) << "the rewriter left no moment for a save";
}

} // namespace
