#pragma once
// Synthetic save files for tests: random filler everywhere, invented names, and helpers to
// place records at the byte offsets the game uses (SaveLayout.h, never the core's constants).

#include "savedata/SaveImage.h"
#include "tests/support/SaveLayout.h"
#include "tests/support/TempFolder.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace testing_support {

class SaveBuilder
{
public:
    // Every record starts in no house (faction byte NoHouse), so only placed ones are listed.
    // A size below the smallest save parks only the records that fit.
    explicit SaveBuilder(std::uint32_t seed = 1, std::size_t size = 20000);

    // An empty name keeps the filler in the name field.
    SaveBuilder &Busyo(std::size_t index, std::uint8_t faction, const Bytes &name = {});
    SaveBuilder &Kyoten(std::size_t index, std::uint8_t faction, const Bytes &name = {});
    // Combat, troops, guns, cannons.
    SaveBuilder &BusyoValues(std::size_t index, const std::array<std::uint8_t, 4> &values);
    // Strength, garrison, guns, food, koku, income, people; then the second strength,
    // garrison and food.
    SaveBuilder &KyotenValues(std::size_t index, const std::array<std::uint8_t, 7> &values,
                              const std::array<std::uint8_t, 3> &copies);
    // The name's bytes, cut to the width, then NULs to its end.
    SaveBuilder &Name(std::size_t offset, std::size_t width, const Bytes &name);
    SaveBuilder &At(std::size_t offset, const Bytes &bytes);
    SaveBuilder &Treasury(std::int32_t value);
    SaveBuilder &Fleet(const std::array<std::uint8_t, 6> &ships);
    Bytes &bytes() { return bytes_; }
    const Bytes &bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// `size` bytes of filler, each drawn from `random`.
template <typename Random>
Bytes RandomBytes(std::size_t size, Random &random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto &b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

// The treasury's four bytes, little-endian as the game stores them.
Bytes TreasuryBytes(std::int32_t value);

// UTF-8 text in code page 932, as the game stores names; throws if it has no CP932 form.
Bytes Cp932(std::string_view utf8);

// Fills the image's work areas from a file's bytes as a load would, without a file.
void FillImage(savedata::SaveImage &image, const Bytes &file);
// The four work areas one after the other: Block A, Block B, Treasury, Fleet.
Bytes WorkAreas(const savedata::SaveImage &image);

// Offsets at which two equally long buffers differ.
std::vector<std::size_t> DiffOffsets(const Bytes &before, const Bytes &after);

} // namespace testing_support
