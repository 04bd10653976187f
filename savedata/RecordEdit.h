#pragma once
// Which bytes each edit field shows and changes, and the presets behind "推奨値".

#include "savedata/FieldTable.h"
#include "savedata/SaveImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace savedata {

// A field keeps its value within 0..max; a byte receives the field's low 8 bits.
int ClampToField(long long value, int max);
std::uint8_t LowByte(int value);

// Warlord dialog fields 1..4: combat, troops, guns, cannons.
using BusyoFields = std::array<int, FieldCount<RecordKind::Warlord>>;
// Stronghold dialog fields 1..7: strength, garrison, guns, food, koku, income, population.
using KyotenFields = std::array<int, FieldCount<RecordKind::Stronghold>>;

struct TreasuryFleetFields
{
    int Treasury = 0;
    std::array<int, FleetSize> Fleet{}; // fleet bytes 0..5
    bool operator==(const TreasuryFleetFields &) const = default;
};

// Each field's preset, in dialog order.
template <RecordKind Kind>
constexpr std::array<int, FieldCount<Kind>> PresetsOf()
{
    std::array<int, FieldCount<Kind>> presets{};
    for (std::size_t n = 0; n < presets.size(); ++n)
        presets[n] = FieldsOf(Kind)[n].preset;
    return presets;
}

inline constexpr BusyoFields BusyoPreset = PresetsOf<RecordKind::Warlord>();
inline constexpr KyotenFields KyotenPreset = PresetsOf<RecordKind::Stronghold>();
inline constexpr TreasuryFleetFields TreasuryFleetPreset = {
    FieldsOf(RecordKind::Treasury)[0].preset, PresetsOf<RecordKind::Fleet>()};

// The record index held as text in a roster row; nullopt unless it is 0..count-1.
std::optional<std::size_t> ParseRecordIndex(std::string_view text, std::size_t count);

// Reads and applies take a valid record index (below BusyoRec::Count or KyotenRec::Count).
std::string BusyoName(const SaveImage &image, std::size_t index);
BusyoFields ReadBusyoFields(const SaveImage &image, std::size_t index);
void ApplyBusyoFields(SaveImage &image, std::size_t index, const BusyoFields &fields);

std::string KyotenName(const SaveImage &image, std::size_t index);
// Strength, garrison and food are shown from their second copies and written to both.
KyotenFields ReadKyotenFields(const SaveImage &image, std::size_t index);
void ApplyKyotenFields(SaveImage &image, std::size_t index, const KyotenFields &fields);

// The treasury is signed; a negative one shows as 0.
TreasuryFleetFields ReadTreasuryFleetFields(const SaveImage &image);
void ApplyTreasuryFleetFields(SaveImage &image, const TreasuryFleetFields &fields);
// "この勢力の全員に推奨値": every warlord (or stronghold) the house's roster lists gets the
// preset as 推奨値 then OK writes it, second copies included. Returns how many.
std::size_t ApplyHousePreset(SaveImage &image, RecordKind kind, FactionCode code);

// One field of the main page as it is committed: 0 the treasury, 1..6 the fleet bytes 0..5.
// The other fields' bytes stay as they are, a negative treasury included.
void ApplyTreasuryFleetField(SaveImage &image, std::size_t field, int value);

} // namespace savedata
