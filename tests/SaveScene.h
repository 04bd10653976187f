#pragma once
// A loaded save, an edit waiting to be written, and the state folder beside it: the scene of
// the pipeline and crash tests.

#include "Backup.h"
#include "SaveCommand.h"
#include "SaveFileBuilder.h"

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
        original = SaveFileBuilder(51, 25000).Treasury(1000).bytes();
        path = dir.Write("save.001", original);
        ASSERT_TRUE(savedata::ReadBlocks(image, path.string()));
        image.BlockA()[5] ^= 0x5A; // an edit in Block A as well as the treasury
        policy.folder = dir.path() / "state" / "backups";
        wanted = original;
        wanted[5] ^= 0x5A;
        wanted[19364] = NewTreasury & 0xFF;
        wanted[19365] = NewTreasury >> 8;
        wanted[19366] = 0;
        wanted[19367] = 0;
    }

    savedata::TreasuryFleetFields Fields() const
    {
        savedata::TreasuryFleetFields fields = savedata::ReadTreasuryFleetFields(image);
        fields.Treasury = NewTreasury;
        return fields;
    }

    savedata::SaveResult Save(savedata::FileLayer &files = savedata::PosixFiles())
    {
        return savedata::SaveCommand(image, Fields(), files, &policy);
    }

    // Every file in the backups folder, finished or not, oldest first.
    std::vector<std::filesystem::path> BackupFolder() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto &entry : std::filesystem::directory_iterator(policy.folder, ignored))
            found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    ScratchDir dir;
    savedata::SaveImage image;
    Bytes original, wanted;
    std::filesystem::path path;
    savedata::BackupPolicy policy;
};

} // namespace testing_support
