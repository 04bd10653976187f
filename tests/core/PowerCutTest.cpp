// A power cut at any moment of a save and of a restore: every state the disk may hold
// afterwards (each prefix of the calls, writes not yet fsynced kept, lost or torn, names not
// yet fsynced kept or undone) is laid out, and the next start must find either the new file
// or the old one, or ask the question whose はい gives the old one byte for byte.

#include "tests/support/PowerCut.h"
#include "savedata/History.h"
#include "savedata/Restore.h"
#include "savedata/UnfinishedSave.h"
#include "tests/core/SaveScene.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/SaveLayout.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <iostream>
#include <set>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// The next start on the state a cut left: the question for every unfinished save, はい to it.
// Without a question the file is the new or the old one; with it, はい gives the old one.
void ExpectNewOrTheQuestionGivesOld(const fs::path &save, const BackupPolicy &policy,
                                    const Bytes &newer, const Bytes &older)
{
    const Bytes now = ReadFile(save);
    FaultLayer next;
    next.SkipSync(); // scratch files: the states come from the record
    const std::vector<UnfinishedSave> offered = FindUnfinishedSaves(next, policy);
    if (offered.empty()) {
        EXPECT_TRUE(now == newer || now == older)
            << "the file is neither state, and nothing is offered";
        return;
    }
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].record.savePath, RealSavePath(save.string()));
    const WriteResult put = PutBackUnfinishedSave(next, offered[0], policy);
    ASSERT_TRUE(put) << put.message << " " << put.reason;
    EXPECT_EQ(ReadFile(save), older) << "はい gives the file as it was";
}

// Every finished copy in the folder holds one of the given states whole.
void ExpectWholeCopies(const BackupPolicy &policy, const std::vector<Bytes> &states)
{
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(policy.folder, ignored)) {
        if (entry.path().extension() != ".bak")
            continue;
        const Bytes copy = ReadFile(entry.path());
        EXPECT_TRUE(std::find(states.begin(), states.end(), copy) != states.end())
            << entry.path() << " is no whole copy (" << copy.size() << " bytes)";
    }
}

// The layer itself, on the classic case: a file replaced by a new one under a temporary name.
// Without an fsync of the new file before the rename, a cut can leave the name pointing to an
// empty or half-written file; with it, only the old or the new content.
TEST(PowerCutLayer, GivesTheStatesACutMayLeave)
{
    const Bytes old(1024, 'o'), fresh(1024, 'n'), head(512, 'n');
    Bytes tail = fresh;
    std::fill(tail.begin(), tail.begin() + 512, 0);
    const struct
    {
        const char *name;
        bool syncBeforeRename;
        std::set<Bytes> contents; // of the file under its final name, over every state
    } rows[] = {
        {"no fsync before the rename", false, {old, fresh, {}, head, tail}},
        {"fsync before the rename", true, {old, fresh}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder dir;
        const fs::path file = dir.Write("file", old), temporary = dir.File("file.tmp");
        const fs::path log = dir.Write("log", {});
        PowerCutLayer files(dir.path());
        const int fd = files.Create(temporary.c_str());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(files.Write(fd, fresh.data(), fresh.size()), 1024);
        if (row.syncBeforeRename) {
            ASSERT_EQ(files.Sync(fd), 0);
        }
        ASSERT_EQ(files.Close(fd), 0);
        ASSERT_EQ(files.Rename(temporary.c_str(), file.c_str()), 0);
        // A write to another file, made durable before the folder is.
        const int other = files.Open(log.c_str(), O_WRONLY);
        ASSERT_EQ(files.Write(other, "x", 1), 1);
        ASSERT_EQ(files.Sync(other), 0);
        ASSERT_EQ(files.Close(other), 0);
        ASSERT_EQ(files.SyncFolder(dir.path().c_str()), 0);
        std::set<Bytes> seen;
        bool renameUndone = false;
        ForEachPowerCut(files, [&](const std::string &) {
            seen.insert(ReadFile(file));
            renameUndone = renameUndone || (ReadFile(log) == Bytes{'x'} && ReadFile(file) == old);
        });
        EXPECT_EQ(seen, row.contents);
        EXPECT_TRUE(renameUndone) << "a rename no folder fsync covers may be undone";
        EXPECT_FALSE(files.MissedAny());
    }
}

// An edit that changes bytes in both halves of Block A and of Block B, so that a region write
// torn in two leaves a file of both versions.
class PowerCut : public SaveScene
{
protected:
    void SetUp() override
    {
        SaveScene::SetUp();
        for (const std::size_t at : {1000, 2000, 3000, 9000, 12000, 16000}) {
            wanted[at] ^= 0x33;
            if (at < KyotenBase)
                image.BlockA()[at] ^= 0x33;
            else
                image.BlockB()[at - KyotenBase] ^= 0x33;
        }
    }

    // The operation through the power-cut layer, then the next start on every state a cut
    // may leave: newer, older, or the question that gives older; copies holds every state a
    // finished backup may hold.
    void ExpectEveryCutEndsWell(const char *what,
                                const std::function<WriteResult(FileLayer &)> &operation,
                                const std::vector<Bytes> &copies, const Bytes &newer,
                                const Bytes &older)
    {
        PowerCutLayer files(dir.path());
        const WriteResult result = operation(files);
        ASSERT_TRUE(result) << result.message << " " << result.reason;
        ASSERT_FALSE(files.MissedAny());
        const int states = ForEachPowerCut(files, [&](const std::string &cut) {
            SCOPED_TRACE(cut);
            ExpectWholeCopies(policy, copies);
            ExpectNewOrTheQuestionGivesOld(path, policy, newer, older);
        });
        std::cout << what << ": " << files.Recorded() << " calls recorded, " << states
                  << " states tried\n";
    }

    // A save stopped by a full disk at the treasury, after Block A and B: what it left.
    Bytes StopASavePartWay()
    {
        FaultLayer failing;
        failing.FailAt(Call::Write, 5, ENOSPC);
        EXPECT_TRUE(Save(failing).unfinished);
        return ReadFile(path);
    }

    // An earlier version among the save's copies, for この版に戻す.
    fs::path CopyOfTheVersion() const
    {
        fs::path copy = policy.folder / "save.001.00000000.20261220T041500.123456Z.00.bak";
        dir.Write(copy.lexically_relative(dir.path()).string(), version);
        return copy;
    }

    const Bytes version = SaveBuilder(77, 20480).bytes();
};

TEST_F(PowerCut, ASaveCutAtAnyMomentEndsNewOrOffersTheOld)
{
    ExpectEveryCutEndsWell(
        "a save", [&](FileLayer &files) { return Save(files); }, {original}, wanted, original);
}

// はい to the question after a save that failed part-way: the file as it was before that save,
// or the question again, whose はい gives it.
TEST_F(PowerCut, APutBackCutAtAnyMomentEndsInTheFileAsItWasOrAsksAgain)
{
    const Bytes mixed = StopASavePartWay();
    const auto unfinished = FindUnfinishedSave(PosixFiles(), path.string(), policy);
    ASSERT_TRUE(unfinished);
    ExpectEveryCutEndsWell(
        "a put-back",
        [&](FileLayer &files) { return PutBackUnfinishedSave(files, *unfinished, policy); },
        {original, mixed}, original, original);
}

// 履歴's この版に戻す: the version, or the file as it was, or the question that gives that.
TEST_F(PowerCut, ARestoreCutAtAnyMomentEndsInTheVersionOrOffersTheFileAsItWas)
{
    const fs::path copy = CopyOfTheVersion();
    ExpectEveryCutEndsWell(
        "a restore",
        [&](FileLayer &files) {
            return RestoreVersion(path.string(), copy.string(), policy, files);
        },
        {original, version}, version, original);
}

// この版に戻す while a save is still unfinished: the version, or the question whose はい gives
// the file as it was before that first save, never the mixed file without a question.
TEST_F(PowerCut, ARestoreOverAnUnfinishedSaveCutAtAnyMomentStillOffersTheFirstState)
{
    const Bytes mixed = StopASavePartWay();
    const fs::path copy = CopyOfTheVersion();
    ExpectEveryCutEndsWell(
        "a restore over an unfinished save",
        [&](FileLayer &files) {
            return RestoreVersion(path.string(), copy.string(), policy, files);
        },
        {original, mixed, version}, version, original);
}

} // namespace
