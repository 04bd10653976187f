#pragma once
// Synthetic save files for tests: random filler everywhere, invented names, and helpers to
// place records at the byte offsets the game uses. Offsets are written out literally here,
// from the file format, so a wrong constant in the core cannot hide behind the same constant.

#include "SaveImage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t WarlordBase = 0, WarlordSize = 22;
inline constexpr std::size_t StrongholdBase = 2244, StrongholdSize = 178;
inline constexpr std::size_t TreasuryAt = 19364, FleetAt = 17185;
inline constexpr std::size_t SmallestSave = 19368;

class SaveFileBuilder
{
public:
    // Every record starts in no house (faction byte 200), so only placed ones are listed. A
    // size below the smallest save parks only the records that fit.
    explicit SaveFileBuilder(std::uint32_t seed = 1, std::size_t size = 20000);

    // An empty name keeps the filler in the name field.
    SaveFileBuilder &Warlord(std::size_t index, std::uint8_t faction, const Bytes &name = {});
    SaveFileBuilder &Stronghold(std::size_t index, std::uint8_t faction, const Bytes &name = {});
    // Combat, troops, guns, cannons.
    SaveFileBuilder &WarlordValues(std::size_t index, const std::array<std::uint8_t, 4> &values);
    // Strength, garrison, guns, food, koku, income, people; then the second strength,
    // garrison and food.
    SaveFileBuilder &StrongholdValues(std::size_t index, const std::array<std::uint8_t, 7> &values,
                                      const std::array<std::uint8_t, 3> &copies);
    // The name's bytes, cut to the width, then NULs to its end.
    SaveFileBuilder &Name(std::size_t offset, std::size_t width, const Bytes &name);
    SaveFileBuilder &At(std::size_t offset, const Bytes &bytes);
    SaveFileBuilder &Treasury(std::int32_t value);
    SaveFileBuilder &Fleet(const std::array<std::uint8_t, 6> &ships);
    Bytes &bytes() { return bytes_; }
    const Bytes &bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// A folder removed with everything in it when the test ends.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path Write(const std::string &name, const Bytes &bytes) const;

private:
    std::filesystem::path path_;
};

Bytes ReadFile(const std::filesystem::path &path);
// Fills the image's work areas from a file's bytes as a load would, without a file.
void FillImage(savedata::SaveImage &image, const Bytes &file);
// The four work areas one after the other: Block A, Block B, Treasury, Fleet.
Bytes WorkAreas(const savedata::SaveImage &image);

// Offsets at which two equally long buffers differ.
std::vector<std::size_t> DiffOffsets(const Bytes &before, const Bytes &after);

} // namespace testing_support
