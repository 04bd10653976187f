#pragma once
// The save file's layout as the tests know it: the file format's own byte numbers, written out
// here once and never taken from the core, so a wrong constant in the core cannot hide behind
// itself.

#include <array>
#include <cstddef>
#include <cstdint>

namespace testing_support {

// Block A: 102 warlord records of 22 bytes from the file's start.
inline constexpr std::size_t BusyoBase = 0, BusyoSize = 22, BusyoCount = 102;
inline constexpr std::size_t BusyoNameWidth = 14, BusyoHouse = 14;
// Combat, troops, guns, cannons.
inline constexpr std::array<std::size_t, 4> BusyoValueBytes = {15, 19, 20, 21};

// Block B: 84 slots of 178 bytes right behind Block A; only the first 62 are strongholds.
inline constexpr std::size_t KyotenBase = 2244, KyotenSize = 178, KyotenCount = 62;
inline constexpr std::size_t BlockBSlots = 84;
inline constexpr std::size_t KyotenNameWidth = 8, KyotenHouse = 161;
// Strength, garrison, guns, food, koku, income, people: seven bytes from here.
inline constexpr std::size_t KyotenValuesAt = 163;
// The second strength, garrison and food: three bytes from here.
inline constexpr std::size_t KyotenCopiesAt = 170;

inline constexpr std::size_t BlockALength = 2244, BlockBLength = 14952;
inline constexpr std::size_t TreasuryAt = 19364, TreasuryLength = 4;
inline constexpr std::size_t FleetAt = 17185, FleetLength = 6; // inside Block B's slot 83
inline constexpr std::size_t SmallestSave = 19368;             // the treasury's last byte is 19367

inline constexpr std::uint8_t HouseCount = 22, OdaHouse = 7;
// A faction byte no roster lists.
inline constexpr std::uint8_t NoHouse = 200;

constexpr std::size_t BusyoAt(std::size_t index)
{
    return BusyoBase + BusyoSize * index;
}

constexpr std::size_t KyotenAt(std::size_t index)
{
    return KyotenBase + KyotenSize * index;
}

} // namespace testing_support
