/*
 * Turns changes to a SaveImage into lists of single bytes, each with its old and new value.
 * SnapshotImage joins the work areas, EditSince compares such a snapshot with the image later, and
 * ApplyEdit writes either side back. Offsets count through the areas in the order Areas gives,
 * which these functions must share.
 */
#include "savedata/ImageEdit.h"

#include <algorithm>
#include <array>
#include <map>
#include <span>

namespace savedata {

namespace {

// The work areas in snapshot order.
std::array<std::span<std::uint8_t>, 4> Areas(SaveImage &image)
{
    return {image.BlockA(), image.BlockB(), image.Treasury(), image.Fleet()};
}

std::array<std::span<const std::uint8_t>, 4> Areas(const SaveImage &image)
{
    return {image.BlockA(), image.BlockB(), image.Treasury(), image.Fleet()};
}

// Walks the areas, subtracting their sizes: with areas of 10 and 5 bytes, offset 12 is byte 2 of
// the second.
std::uint8_t &ByteAt(SaveImage &image, std::size_t at)
{
    for (std::span<std::uint8_t> area : Areas(image)) {
        if (at < area.size())
            return area[at];
        at -= area.size();
    }
    return image.Fleet().back(); // not reached for an edit of this image
}

} // namespace

ImageBytes SnapshotImage(const SaveImage &image)
{
    ImageBytes bytes;
    bytes.reserve(BlockASize + BlockBSize + TreasurySize + FleetSize);
    for (std::span<const std::uint8_t> area : Areas(image))
        bytes.insert(bytes.end(), area.begin(), area.end());
    return bytes;
}

ImageEdit EditSince(const ImageBytes &before, const SaveImage &now)
{
    ImageEdit edit;
    std::size_t at = 0;
    for (std::span<const std::uint8_t> area : Areas(now)) {
        for (std::uint8_t after : area) {
            if (at < before.size() && before[at] != after)
                edit.push_back({at, before[at], after});
            ++at;
        }
    }
    return edit;
}

void ApplyEdit(SaveImage &image, const ImageEdit &edit, bool forward)
{
    for (const ByteChange &change : edit)
        ByteAt(image, change.at) = forward ? change.after : change.before;
}

ImageEdit MergeEdits(const ImageEdit &first, const ImageEdit &second)
{
    // Keyed by offset, so the result is sorted. The first edit's before is kept and the second's
    // after taken: 5 to 7, then 7 to 9 becomes 5 to 9.
    std::map<std::size_t, ByteChange> merged;
    for (const ByteChange &change : first)
        merged.emplace(change.at, change);
    for (const ByteChange &change : second) {
        const auto [place, added] = merged.emplace(change.at, change);
        if (!added)
            place->second.after = change.after;
    }
    ImageEdit edit;
    for (const auto &[at, change] : merged)
        if (change.before != change.after)
            edit.push_back(change);
    return edit;
}

} // namespace savedata
