// What the watcher reports of the loaded save on disk: nothing while it holds what was loaded
// or written (or a part-way save of the editor's own), the change in the history's words once
// another program wrote it, and a file gone as differing.

#include "savedata/DiskChange.h"
#include "savedata/SaveImage.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/StandardSave.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace savedata;
using namespace testing_support;

TEST(DiskChange, FollowsWhatTheFileHolds)
{
    TempFolder folder;
    const Bytes loaded = StandardSave().bytes();
    const auto path = folder.Write("save.001", loaded);
    SaveImage image;
    ASSERT_TRUE(AllocWork(image));
    ASSERT_TRUE(ReadBlocks(image, path.string()));
    EXPECT_FALSE(LookAtDisk(image).differs);

    Bytes game = loaded;
    game[BusyoAt(0) + 19] = 99;
    game[TreasuryAt] ^= 1;
    WriteFile(path, game);
    const DiskChange changed = LookAtDisk(image);
    EXPECT_TRUE(changed.differs);
    EXPECT_EQ(changed.summary, "武将 1 / 資金");
    EXPECT_EQ(changed.seen.size(), 8 + game.size());

    // What a save of ours left part-way is ours.
    image.UnfinishedFingerprint = changed.seen;
    EXPECT_FALSE(LookAtDisk(image).differs);
    image.UnfinishedFingerprint.clear();

    // Cut short, or gone.
    WriteFile(path, Bytes(loaded.begin(), loaded.begin() + 100));
    EXPECT_EQ(LookAtDisk(image).summary.find("サイズ") != std::string::npos, true);
    std::filesystem::remove(path);
    const DiskChange gone = LookAtDisk(image);
    EXPECT_TRUE(gone.differs);
    EXPECT_TRUE(gone.seen.empty());
    EXPECT_EQ(gone.summary, "ファイルが見つかりません。");

    image.SaveFileName.clear();
    EXPECT_FALSE(LookAtDisk(image).differs) << "nothing loaded, nothing to watch";
}
