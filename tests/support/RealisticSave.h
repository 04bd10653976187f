#pragma once
// An invented save file with the shape of a real one: every house holds some warlords and
// strongholds, 織田家 the most, names are CP932 kanji of every length a field allows.

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <vector>

namespace testing_support {

// The four regions end at 19368 bytes; the rest stands for the game's other state.
inline constexpr std::size_t RealisticSaveSize = 20 * 1024;

Bytes RealisticSave(std::uint32_t seed = 1582);

// The 22 houses, most warlords and strongholds together first.
std::vector<std::uint8_t> HousesBySize(const Bytes &save);
std::uint8_t LargestHouse(const Bytes &save);

} // namespace testing_support
