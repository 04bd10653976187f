// A save stopped at every call it makes, as a kill would stop it, and saves beside a program
// that rewrites the file: afterwards the file is the new one or the old one, byte for byte, or
// the journal puts the old one back; every backup is whole.

#include "FaultLayer.h"
#include "Messages.h"
#include "SaveScene.h"
#include "UnfinishedSave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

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
            const SaveResult result = Save(files);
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

// For a power cut the order of the calls carries the promise: the copy and the record are
// fsynced, named and their folders fsynced before the first write of the save.
TEST_F(Crash, BackupAndRecordAreDurableBeforeTheFirstWrite)
{
    FaultLayer files;
    ASSERT_EQ(Save(files).outcome, SaveOutcome::Written);
    const std::vector<Call> &calls = files.Trace();
    // The writes: the copy's, the record's, then the four regions.
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == Call::Write)
            writes.push_back(i);
    }
    ASSERT_EQ(writes.size(), 6u);
    const auto before = [&](Call call, std::size_t end) {
        return std::count(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(end), call);
    };
    const std::size_t firstRegion = writes[2];
    EXPECT_EQ(before(Call::Sync, firstRegion), 2);
    EXPECT_EQ(before(Call::Rename, firstRegion), 2);
    EXPECT_EQ(before(Call::SyncFolder, firstRegion), 2);
}

// A program rewriting the save the way games do (truncate, then write it again) while saves
// run: a save that reports success has a whole backup and a file of the right size; every
// backup ever named is whole.
TEST_F(Crash, SavesBesideARewriterNeverReportAWrongSuccess)
{
    Bytes game = original;
    game[24000] ^= 0x77; // the game's own version, told apart by a byte no save writes
    std::atomic<bool> done{false};
    unsigned rounds = 0;
    std::thread rewriter([&] {
        while (!done) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0)
                continue;
            const std::size_t half = game.size() / 2;
            EXPECT_EQ(::write(fd, game.data(), half), static_cast<ssize_t>(half));
            EXPECT_EQ(::write(fd, game.data() + half, game.size() - half),
                      static_cast<ssize_t>(game.size() - half));
            ::close(fd);
            // Now and then the game leaves the file alone for a moment, now and then longer,
            // so a save can go through even on a loaded machine.
            const unsigned round = rounds++;
            const int pause = round % 16 == 15 ? 20000 : round % 2 == 0 ? 3000 : 500;
            std::this_thread::sleep_for(std::chrono::microseconds(pause));
        }
    });
    Bytes ours = game; // a save over the game's version
    for (std::size_t k = 0; k < ours.size(); ++k) {
        if (wanted[k] != original[k])
            ours[k] = wanted[k];
    }
    const auto whole = [&](const Bytes &bytes) {
        return bytes == original || bytes == wanted || bytes == game || bytes == ours;
    };
    int written = 0, saves = 0;
    std::map<std::string, int> reasons;
    // At least 300 saves, more (bounded) until one has gone through beside the rewriter.
    for (int k = 0; k < 300 || (written == 0 && k < 3000); ++k, ++saves) {
        const SaveResult result = Save();
        // The copy a message names is whole, whatever the outcome.
        if (!result.backup.empty()) {
            EXPECT_TRUE(whole(ReadFile(result.backup))) << "save " << k;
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
            EXPECT_TRUE(whole(ReadFile(copy))) << copy;
        }
    }
    for (const auto &[why, count] : reasons)
        std::cout << count << " x " << why << "\n";
    std::cout << written << " of " << saves << " saves beside the rewriter succeeded\n";
    EXPECT_EQ(fs::file_size(path), original.size());
    // Once the rewriter has stopped, a save goes through and leaves exactly its bytes.
    const SaveResult last = Save();
    ASSERT_EQ(last.outcome, SaveOutcome::Written) << last.message << " " << last.reason;
    EXPECT_EQ(ReadFile(path), ours);
    EXPECT_GT(written, 0) << "the rewriter left no moment for a save";
}

} // namespace
