#pragma once
// The bytes a write puts into a save, and what they leave there: the one place that lays the
// regions over a file's bytes, and the one check that a file holds nothing but its old bytes
// and the ones a write of ours puts there.

#include <cstdint>
#include <span>
#include <vector>

namespace savedata {

struct WrittenRegion
{
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const WrittenRegion &) const = default;
};

// The bytes [from, from + size) as the whole write leaves them over base: where a region
// writes, its byte (a later region's over an earlier one's); elsewhere base's, zeros past its
// end. base starts at from.
std::vector<std::uint8_t> LaidOver(const std::vector<WrittenRegion> &regions, std::uint64_t from,
                                   std::size_t size, std::span<const std::uint8_t> base = {});

// Whether any of the regions writes that value at that offset: a write stopped between them
// can leave an earlier region's byte where a later one overlaps it.
bool RegionsWrite(const std::vector<WrittenRegion> &regions, std::uint64_t at, std::uint8_t value);

// Stretch by stretch, whether a file holds only what the regions written over its old bytes
// can leave, wherever the write stopped: each byte its old one, or one a region writes there.
// A file whose size changed under the write (cut, then extended by it) may hold zeros too.
class OldOrNew
{
public:
    OldOrNew(const std::vector<WrittenRegion> &regions, bool zerosAllowed)
        : regions_(regions), zerosAllowed_(zerosAllowed)
    {}
    // now: the file's bytes from offset from; old: the old bytes of the same stretch, fewer
    // where the old file ends.
    bool Allows(std::uint64_t from, std::span<const std::uint8_t> now,
                std::span<const std::uint8_t> old);
    // Whether a byte so far was not its old one.
    bool Changed() const { return changed_; }

private:
    const std::vector<WrittenRegion> &regions_;
    bool zerosAllowed_;
    bool changed_ = false;
};

} // namespace savedata
