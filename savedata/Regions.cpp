/*
 * Computes what a set of region writes leaves in a file and judges whether bytes found there fit
 * such a write, finished or stopped. OldOrNew compares whole stretches against the LaidOver result
 * first and falls back to RegionsWrite for single bytes.
 */
#include "savedata/Regions.h"

#include <algorithm>

namespace savedata {

namespace {

// The size test must come first, as this form of std::equal would read past a shorter b.
bool Same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

std::vector<std::uint8_t> LaidOver(const std::vector<WrittenRegion> &regions, std::uint64_t from,
                                   std::size_t size, std::span<const std::uint8_t> base)
{
    std::vector<std::uint8_t> bytes(size);
    std::copy_n(base.begin(), std::min(base.size(), size), bytes.begin());
    const std::uint64_t end = from + size;
    for (const WrittenRegion &region : regions) {
        // Clips the region to the window: with from 100 and size 50, a region of 20 bytes at 90
        // gives 100..110, so its bytes 10..19 land at positions 0..9.
        const std::uint64_t start = std::max(from, region.offset);
        const std::uint64_t stop = std::min(end, region.offset + region.bytes.size());
        if (start >= stop)
            continue;
        std::copy(region.bytes.begin() + static_cast<std::ptrdiff_t>(start - region.offset),
                  region.bytes.begin() + static_cast<std::ptrdiff_t>(stop - region.offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(start - from));
    }
    return bytes;
}

bool RegionsWrite(const std::vector<WrittenRegion> &regions, std::uint64_t at, std::uint8_t value)
{
    return std::any_of(regions.begin(), regions.end(), [&](const WrittenRegion &region) {
        // The first test guards the unsigned subtraction, which would wrap for an offset before
        // the region.
        return at >= region.offset && at - region.offset < region.bytes.size() &&
               region.bytes[static_cast<std::size_t>(at - region.offset)] == value;
    });
}

bool OldOrNew::Allows(std::uint64_t from, std::span<const std::uint8_t> now,
                      std::span<const std::uint8_t> old)
{
    if (Same(now, old))
        return true; // the common case, at the speed of memcmp
    // Never reset, so Changed() covers all calls made on this object.
    changed_ = true;
    const std::vector<std::uint8_t> newest = LaidOver(regions_, from, now.size(), old);
    // Stretch by stretch, so that only where a write stopped is looked at byte by byte.
    constexpr std::size_t Stretch = 512;
    for (std::size_t at = 0; at < now.size(); at += Stretch) {
        const std::size_t end = std::min(now.size(), at + Stretch);
        const auto part = now.subspan(at, end - at);
        // Past the old end, newest holds zeros where no region writes.
        const bool withinOld = end <= old.size();
        // A stretch that crosses the old end is not withinOld: with 700 old bytes and 1024 now,
        // the second stretch can pass whole only if zeros are allowed.
        if (((withinOld || zerosAllowed_) && Same(part, std::span(newest).subspan(at, end - at))) ||
            (withinOld && Same(part, old.subspan(at, end - at))))
            continue;
        // Each byte is judged alone, so any mix of old and written bytes passes.
        for (std::size_t k = at; k < end; ++k) {
            const bool isOld = k < old.size() && now[k] == old[k];
            if (!isOld && !RegionsWrite(regions_, from + k, now[k]) &&
                !(zerosAllowed_ && now[k] == 0))
                return false;
        }
    }
    return true;
}

} // namespace savedata
