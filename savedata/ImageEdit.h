#pragma once
// One edit of the image as the bytes it changed, so that it can be undone and done again.

#include "savedata/SaveImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace savedata {

// The four work areas one after the other: Block A, Block B, Treasury, Fleet.
using ImageBytes = std::vector<std::uint8_t>;
ImageBytes SnapshotImage(const SaveImage &image);

struct ByteChange
{
    std::size_t at; // within the snapshot's order of the work areas
    std::uint8_t before, after;
    bool operator==(const ByteChange &) const = default;
};
using ImageEdit = std::vector<ByteChange>;

// What changed from before to the image as it is now.
ImageEdit EditSince(const ImageBytes &before, const SaveImage &now);
// Puts the edit's after (forward) or before bytes into the image.
void ApplyEdit(SaveImage &image, const ImageEdit &edit, bool forward);
// first, then second, as one edit; bytes that end as they began drop out.
ImageEdit MergeEdits(const ImageEdit &first, const ImageEdit &second);

} // namespace savedata
