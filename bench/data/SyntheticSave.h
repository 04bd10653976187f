#pragma once
// An invented save file with the shape of a real one: every house holds some warlords and
// strongholds, 織田家 the most, names are CP932 kanji of every length a field allows.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Layout.h"

namespace bench {

// The four regions end at 19368 bytes; the rest stands for the game's other state.
inline constexpr std::size_t SyntheticSaveSize = 20 * 1024;

std::vector<std::uint8_t> MakeSyntheticSave(std::uint32_t seed = 1582);

// The 22 houses, most warlords and strongholds together first.
std::vector<savedata::FactionCode> HousesBySize(const std::vector<std::uint8_t> &save);
savedata::FactionCode LargestHouse(const std::vector<std::uint8_t> &save);

void WriteFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

} // namespace bench
