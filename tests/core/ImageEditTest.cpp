// An edit kept as the bytes it changed: undone, it gives back the image before it byte for
// byte; steps of one field merged keep the first before and the last after.

#include "savedata/ImageEdit.h"
#include "savedata/RecordEdit.h"
#include "tests/support/SaveBuilder.h"

#include <gtest/gtest.h>

using namespace savedata;
using namespace testing_support;

namespace {

// A negative treasury, which the fields show as 0, must come back as it was.
SaveImage Loaded()
{
    SaveImage image;
    AllocWork(image);
    FillImage(image, SaveBuilder(31).Treasury(-7).bytes());
    return image;
}

TEST(ImageEdits, UndoneAndRedoneInEveryArea)
{
    SaveImage image = Loaded();
    const ImageBytes before = SnapshotImage(image);
    ASSERT_EQ(before, WorkAreas(image));
    ApplyBusyoFields(image, 101, BusyoPreset);
    ApplyKyotenFields(image, 0, KyotenPreset);
    ApplyTreasuryFleetFields(image, TreasuryFleetPreset);
    const Bytes after = WorkAreas(image);
    const ImageEdit edit = EditSince(before, image);
    EXPECT_EQ(edit.size(), DiffOffsets(before, after).size());

    ApplyEdit(image, edit, false);
    EXPECT_EQ(WorkAreas(image), before); // the negative treasury too
    ApplyEdit(image, edit, true);
    EXPECT_EQ(WorkAreas(image), after);
    EXPECT_TRUE(EditSince(SnapshotImage(image), image).empty());
}

TEST(ImageEdits, MergedStepsKeepTheFirstBeforeAndTheLastAfter)
{
    SaveImage image = Loaded();
    const ImageBytes start = SnapshotImage(image);
    ApplyTreasuryFleetField(image, 1, 10);
    const ImageEdit first = EditSince(start, image);
    const ImageBytes middle = SnapshotImage(image);
    ApplyTreasuryFleetField(image, 1, 11);
    ApplyTreasuryFleetField(image, 2, 12);
    const ImageEdit merged = MergeEdits(first, EditSince(middle, image));
    const Bytes end = WorkAreas(image);

    ApplyEdit(image, merged, false);
    EXPECT_EQ(WorkAreas(image), start);
    ApplyEdit(image, merged, true);
    EXPECT_EQ(WorkAreas(image), end);

    // Stepped back to where it began: nothing is left of the step.
    const ImageEdit back = EditSince(SnapshotImage(image), image);
    ApplyEdit(image, merged, false);
    EXPECT_TRUE(MergeEdits(merged, EditSince(end, image)).empty());
    EXPECT_TRUE(back.empty());
}

} // namespace
