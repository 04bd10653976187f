#pragma once
// Whether a file of a save's size looks like a save at all. The format has no signature, so
// the look is taken from what it does fix: each record names its house by a code, and names
// are CP932 text. A README or random bytes of the right size fail both.

#include "savedata/Layout.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace savedata {

struct SaveImage;

enum class SaveLook {
    Save,
    HouseCodes, // most records carry no house code
    Names       // most records in a house have names that are no CP932 text
};

struct SaveCheck
{
    SaveLook look = SaveLook::Save;
    // The records the verdict counts: of houseCodesOf records, houseCodes carry a house code
    // (0..22, or the one code the file gives records in no house); of namedRecords records in
    // a house, textNames have CP932 text for a name.
    std::size_t houseCodes = 0, houseCodesOf = 0;
    std::size_t textNames = 0, namedRecords = 0;
    explicit operator bool() const { return look == SaveLook::Save; }
};

SaveCheck CheckSave(std::span<const std::uint8_t, BlockASize> blockA,
                    std::span<const std::uint8_t, BlockBSize> blockB);
SaveCheck CheckSave(const SaveImage &image);
// A whole file's bytes, from its start; fewer than a save holds is no save.
SaveCheck CheckSave(std::span<const std::uint8_t> file);

// One sentence for the question's informative line: the file and why it looks like no save.
std::string DescribeSaveCheck(const std::string &fileName, const SaveCheck &check);

} // namespace savedata
