#pragma once
// Where the editor's data sits in a save file. Every byte a table here does not name is
// carried through unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace savedata {

// Regions, in the order they are read and written.
inline constexpr std::size_t BlockAOffset = 0x0000, BlockASize = 0x08C4; // 102 warlords
inline constexpr std::size_t BlockBOffset = 0x08C4, BlockBSize = 0x3A68; // 84 slots of 178
inline constexpr std::size_t TreasuryOffset = 0x4BA4, TreasurySize = 4;  // i32 LE, 織田家
inline constexpr std::size_t FleetOffset = 0x4321, FleetSize = 6;        // u8 × 6, 織田家

// A file shorter than this cannot hold the Treasury and is refused.
inline constexpr std::size_t MinimumFileSize = TreasuryOffset + TreasurySize;

namespace BusyoRec {
inline constexpr std::size_t Size = 22, Count = 102;
inline constexpr std::size_t Name = 0, NameSize = 14; // CP932, NUL-ended or full width
inline constexpr std::size_t Faction = 14;
inline constexpr std::size_t Combat = 15;
// 16..18 not interpreted
inline constexpr std::size_t Troops = 19;  // ×100 men
inline constexpr std::size_t Guns = 20;    // ×100 muskets
inline constexpr std::size_t Cannons = 21; // ×10 cannons
} // namespace BusyoRec

namespace KyotenRec {
inline constexpr std::size_t Size = 178, Count = 62, Slots = 84;
inline constexpr std::size_t Name = 0, NameSize = 8; // CP932, NUL-ended or full width
// 8..160 not interpreted
inline constexpr std::size_t Faction = 161;
// 162 not interpreted
inline constexpr std::size_t Strength = 163;
inline constexpr std::size_t Garrison = 164; // ×100 men
inline constexpr std::size_t Guns = 165;     // ×100 muskets
inline constexpr std::size_t Food = 166;
inline constexpr std::size_t Koku = 167;
inline constexpr std::size_t Income = 168;     // ×1000 kan
inline constexpr std::size_t Population = 169; // ×1000 people
// The game keeps a second copy of strength, garrison and food; the dialog shows these.
inline constexpr std::size_t Strength2 = 170;
inline constexpr std::size_t Garrison2 = 171;
inline constexpr std::size_t Food2 = 172;
// 173..177 not interpreted
} // namespace KyotenRec

static_assert(BusyoRec::Size * BusyoRec::Count == BlockASize);
static_assert(KyotenRec::Size * KyotenRec::Slots == BlockBSize);
static_assert(BlockBOffset == BlockAOffset + BlockASize, "Block B follows Block A");
static_assert(BlockBOffset + BlockBSize <= TreasuryOffset, "the Treasury lies behind Block B");
// The fleet is bytes 167..172 of Block B's last slot: both work areas hold it after a load,
// and the save writes it after Block B so the file keeps the fleet fields.
static_assert(FleetOffset == BlockBOffset + 83 * KyotenRec::Size + KyotenRec::Koku);
static_assert(FleetOffset + FleetSize <= BlockBOffset + BlockBSize);

using FactionCode = std::uint8_t;

// The houses in selector order; a house's code is its position plus one.
inline constexpr std::array<std::string_view, 22> FactionNames = {
    "朝廷",   "将軍家", "延暦寺", "堺衆",     "三好一党", "九鬼水軍", "織田家", "武田家",
    "上杉家", "本願寺", "朝倉家", "北条家",   "毛利家",   "今川家",   "伊達家", "徳川家",
    "浅井家", "荒木家", "松永家", "長宗我部", "大友家",   "島津家",
};

// 織田家: the selector's first choice and the house the Treasury and Fleet belong to.
inline constexpr FactionCode OdaFactionCode = 7;
inline constexpr int OdaSelectorIndex = OdaFactionCode - 1;

// Selector position to code: nothing selected (-1) gives 0.
constexpr FactionCode FactionCodeFromIndex(int index)
{
    return (index >= 0 && index < static_cast<int>(FactionNames.size()))
               ? static_cast<FactionCode>(index + 1)
               : FactionCode{0};
}

} // namespace savedata
