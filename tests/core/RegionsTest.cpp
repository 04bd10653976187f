// What a write of regions leaves: the regions laid over a file's bytes, and the check that a
// file holds only its old bytes and the ones a write of ours puts there.

#include "savedata/Regions.h"

#include <gtest/gtest.h>

#include <string>

using namespace savedata;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two overlapping regions: bytes 2..5 and 4..6 of a ten-byte file.
const std::vector<WrittenRegion> Overlapping = {{2, {'a', 'a', 'a', 'a'}}, {4, {'b', 'b', 'b'}}};
const Bytes Old(10, 'o');

TEST(Regions, LaterRegionsLieOverEarlierOnesAndTheBase)
{
    const Bytes all = LaidOver(Overlapping, 0, 10, Old);
    EXPECT_EQ(std::string(all.begin(), all.end()), "ooaabbbooo");
    const Bytes part = LaidOver(Overlapping, 3, 3);
    EXPECT_EQ(std::string(part.begin(), part.end()), "abb") << "no base: zeros where none writes";
    const Bytes longer = LaidOver(Overlapping, 8, 4, std::span(Old).subspan(8));
    EXPECT_EQ(longer, (Bytes{'o', 'o', 0, 0})) << "zeros past the base's end";
}

TEST(Regions, OnlyOldAndNewBytesAreAllowed)
{
    const struct
    {
        const char *name;
        std::string now;
        bool zerosAllowed, allowed, changed;
    } rows[] = {
        {"as it was", "oooooooooo", false, true, false},
        {"the whole write", "ooaabbbooo", false, true, true},
        {"stopped between the regions", "ooaaaaoooo", false, true, true},
        {"stopped inside the first", "ooaooooooo", false, true, true},
        {"a byte no region writes there", "ooaabbbooa", false, false, true},
        {"a region's byte out of its place", "aoaabbbooo", false, false, true},
        {"a zero where the file was cut and extended", std::string("ooaabbb\0\0\0", 10), true, true,
         true},
        {"the same zeros in a file of its size", std::string("ooaabbb\0\0\0", 10), false, false,
         true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OldOrNew check(Overlapping, row.zerosAllowed);
        const Bytes now(row.now.begin(), row.now.end());
        EXPECT_EQ(check.Allows(0, now, Old), row.allowed);
        EXPECT_EQ(check.Changed(), row.changed);
    }
}

// In pieces, as a large file is read, and past the old file's end: there only what a region
// writes, never the zeros of an extension unless they are allowed.
TEST(Regions, StretchesPastTheOldEndHoldOnlyWhatTheRegionsWrite)
{
    const std::vector<WrittenRegion> growing = {{8, {'n', 'n', 'n', 'n'}}};
    const Bytes old(10, 'o');
    OldOrNew check(growing, false);
    EXPECT_TRUE(check.Allows(0, Bytes(6, 'o'), std::span(old).first(6)));
    EXPECT_FALSE(check.Changed());
    EXPECT_TRUE(check.Allows(6, Bytes{'o', 'o', 'n', 'n', 'n', 'n'}, std::span(old).subspan(6)));
    EXPECT_TRUE(check.Changed());
    EXPECT_FALSE(OldOrNew(growing, false).Allows(10, Bytes{'n', 'n', 0}, {}));
    EXPECT_TRUE(OldOrNew(growing, true).Allows(10, Bytes{'n', 'n', 0}, {}));
}

} // namespace
