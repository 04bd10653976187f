#pragma once
// The save file's layout as the tests know it: the file format's own byte numbers, written out
// here once and never taken from the core, so a wrong constant in the core cannot hide behind
// itself.

#include <array>
#include <cstddef>
#include <cstdint>

namespace testing_support {

// Block A: 102 warlord records of 22 bytes from the file's start.
inline constexpr std::size_t WarlordBase = 0, WarlordSize = 22, WarlordCount = 102;
inline constexpr std::size_t WarlordNameWidth = 14, WarlordHouse = 14;
// Combat, troops, guns, cannons.
inline constexpr std::array<std::size_t, 4> WarlordValueBytes = {15, 19, 20, 21};

// Block B: 84 slots of 178 bytes right behind Block A; only the first 62 are strongholds.
inline constexpr std::size_t StrongholdBase = 2244, StrongholdSize = 178, StrongholdCount = 62;
inline constexpr std::size_t BlockBSlots = 84;
inline constexpr std::size_t StrongholdNameWidth = 8, StrongholdHouse = 161;
// Strength, garrison, guns, food, koku, income, people: seven bytes from here.
inline constexpr std::size_t StrongholdValuesAt = 163;
// The second strength, garrison and food: three bytes from here.
inline constexpr std::size_t StrongholdCopiesAt = 170;

inline constexpr std::size_t BlockALength = 2244, BlockBLength = 14952;
inline constexpr std::size_t TreasuryAt = 19364, TreasuryLength = 4;
inline constexpr std::size_t FleetAt = 17185, FleetLength = 6; // inside Block B's slot 83
inline constexpr std::size_t SmallestSave = 19368;             // the treasury's last byte is 19367

inline constexpr std::uint8_t HouseCount = 22, OdaHouse = 7;
// A faction byte no roster lists.
inline constexpr std::uint8_t NoHouse = 200;

constexpr std::size_t WarlordAt(std::size_t index)
{
    return WarlordBase + WarlordSize * index;
}

constexpr std::size_t StrongholdAt(std::size_t index)
{
    return StrongholdBase + StrongholdSize * index;
}

} // namespace testing_support
