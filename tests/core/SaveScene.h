#pragma once
// A loaded save, an edit waiting to be written, and the state folder beside it: the scene of
// the pipeline and crash tests.

#include "savedata/Backup.h"
#include "savedata/SaveCommand.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace testing_support {

class SaveScene : public ::testing::Test
{
protected:
    static constexpr int NewTreasury = 4321;

    void SetUp() override
    {
        ASSERT_TRUE(savedata::AllocWork(image));
        original = SaveBuilder(51, 25000).Treasury(1000).bytes();
        path = dir.path() / "save.001";
        policy.folder = dir.path() / "state" / "backups";
        Reset();
        wanted = original;
        wanted[5] ^= 0x5A;
        wanted[19364] = NewTreasury & 0xFF;
        wanted[19365] = NewTreasury >> 8;
        wanted[19366] = 0;
        wanted[19367] = 0;
    }

    // The scene as at the start: the original file loaded and edited, no state folder.
    void Reset()
    {
        std::filesystem::remove_all(dir.path() / "state");
        dir.Write("save.001", original);
        ASSERT_TRUE(savedata::ReadBlocks(image, path.string()));
        image.BlockA()[5] ^= 0x5A; // an edit in Block A as well as the treasury
    }

    // The calls a clean run of the same save makes, in order, from a twin scene beside it.
    std::vector<test_support::Call> CallsOfACleanSave() const
    {
        TempFolder other;
        savedata::SaveImage twin;
        EXPECT_TRUE(savedata::AllocWork(twin));
        EXPECT_TRUE(savedata::ReadBlocks(twin, other.Write("save.001", original).string()));
        std::copy(image.BlockA().begin(), image.BlockA().end(), twin.BlockA().begin());
        const savedata::BackupPolicy twinPolicy{other.path() / "state" / "backups"};
        test_support::FaultLayer files;
        EXPECT_EQ(savedata::SaveCommand(twin, Fields(), files, &twinPolicy).outcome,
                  savedata::SaveOutcome::Written);
        return files.Trace();
    }

    savedata::TreasuryFleetFields Fields() const
    {
        savedata::TreasuryFleetFields fields = savedata::ReadTreasuryFleetFields(image);
        fields.Treasury = NewTreasury;
        return fields;
    }

    savedata::WriteResult Save(savedata::FileLayer &files = savedata::PosixFiles())
    {
        return savedata::SaveCommand(image, Fields(), files, &policy);
    }

    // Every file in the backups folder, finished or not, oldest first; the index and its
    // lock left out.
    std::vector<std::filesystem::path> BackupFolder() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(policy.folder, ignored)) {
            if (!entry.path().filename().string().starts_with(savedata::BackupIndexName))
                found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    TempFolder dir;
    savedata::SaveImage image;
    Bytes original, wanted;
    std::filesystem::path path;
    savedata::BackupPolicy policy;
};

} // namespace testing_support
