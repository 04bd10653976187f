/*
 * Moves values between the raw record bytes of a save image in memory and the ints the dialogs
 * edit; no file is touched here. Warlord and stronghold reads and writes all pass through
 * ReadFields and ApplyFields, which take their offsets from the field table, and a house preset is
 * just such a write repeated over matching records. The treasury and fleet use the image's own
 * views instead.
 */
#include "savedata/RecordEdit.h"

#include "savedata/Cp932.h"
#include "savedata/LittleEndian.h"

#include <algorithm>
#include <charconv>

namespace savedata {

int ClampToField(long long value, int max)
{
    // The nearest bound wins: with a max of 100, 250 gives 100 and -5 gives 0. std::clamp needs
    // max to be at least 0.
    return static_cast<int>(std::clamp<long long>(value, 0, max));
}

std::uint8_t LowByte(int value)
{
    // Going through unsigned keeps negative values well defined: -1 gives 255, 256 gives 0.
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

std::optional<std::size_t> ParseRecordIndex(std::string_view text, std::size_t count)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // from_chars stops at the first character that is no digit, so "12a" is caught by the end
    // test; "-1", empty text and overflow come back as errors.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || index >= count)
        return std::nullopt;
    return index;
}

namespace {

// Clamps before cutting to a byte, since 256 cut alone would wrap to 0.
std::uint8_t FieldByte(int value)
{
    return LowByte(ClampToField(value, ByteFieldMax));
}

template <RecordKind Kind>
std::array<int, FieldCount<Kind>> ReadFields(std::span<const std::uint8_t> rec)
{
    std::array<int, FieldCount<Kind>> values{};
    for (std::size_t n = 0; n < values.size(); ++n)
        values[n] = rec[FieldsOf(Kind)[n].ShownOffset()];
    return values;
}

// The first copy, then the second, field by field in dialog order.
template <RecordKind Kind>
void ApplyFields(std::span<std::uint8_t> rec, const std::array<int, FieldCount<Kind>> &values)
{
    for (std::size_t n = 0; n < values.size(); ++n) {
        const Field &field = FieldsOf(Kind)[n];
        rec[field.offset] = FieldByte(values[n]);
        // Written for every field, so each table entry needs a copyOffset inside the record.
        rec[field.copyOffset] = FieldByte(values[n]);
    }
}

} // namespace

std::string BusyoName(const SaveImage &image, std::size_t index)
{
    return DecodeName(BusyoRecord(image, index).subspan(BusyoRec::Name, BusyoRec::NameSize));
}

std::string KyotenName(const SaveImage &image, std::size_t index)
{
    return DecodeName(KyotenRecord(image, index).subspan(KyotenRec::Name, KyotenRec::NameSize));
}

BusyoFields ReadBusyoFields(const SaveImage &image, std::size_t index)
{
    return ReadFields<RecordKind::Warlord>(BusyoRecord(image, index));
}

KyotenFields ReadKyotenFields(const SaveImage &image, std::size_t index)
{
    return ReadFields<RecordKind::Stronghold>(KyotenRecord(image, index));
}

void ApplyBusyoFields(SaveImage &image, std::size_t index, const BusyoFields &fields)
{
    ApplyFields<RecordKind::Warlord>(BusyoRecord(image, index), fields);
}

void ApplyKyotenFields(SaveImage &image, std::size_t index, const KyotenFields &fields)
{
    ApplyFields<RecordKind::Stronghold>(KyotenRecord(image, index), fields);
}

TreasuryFleetFields ReadTreasuryFleetFields(const SaveImage &image)
{
    TreasuryFleetFields fields;
    // Bytes FF FF FF FF read as -1 and clamp to 0, so applying the fields just read replaces a
    // negative treasury with 0.
    fields.Treasury =
        ClampToField(static_cast<std::int32_t>(ReadLE32(image.Treasury())), TreasuryFieldMax);
    const auto fleet = image.Fleet();
    std::copy(fleet.begin(), fleet.end(), fields.Fleet.begin());
    return fields;
}

void ApplyTreasuryFleetFields(SaveImage &image, const TreasuryFleetFields &fields)
{
    const auto value = static_cast<std::uint32_t>(ClampToField(fields.Treasury, TreasuryFieldMax));
    WriteLE32(image.Treasury(), value);
    const auto fleet = image.Fleet();
    for (std::size_t b = 0; b < FleetSize; ++b)
        fleet[b] = FieldByte(fields.Fleet[b]);
}

std::size_t ApplyHousePreset(SaveImage &image, RecordKind kind, FactionCode code)
{
    std::size_t given = 0;
    if (kind == RecordKind::Warlord) {
        for (std::size_t i = 0; i < BusyoRec::Count; ++i)
            if (BusyoRecord(image, i)[BusyoRec::Faction] == code) {
                ApplyBusyoFields(image, i, BusyoPreset);
                ++given;
            }
    } else if (kind == RecordKind::Stronghold) {
        // Stops at Count, not Slots: the last slot's bytes hold the fleet and must not take a
        // preset.
        for (std::size_t i = 0; i < KyotenRec::Count; ++i)
            if (KyotenRecord(image, i)[KyotenRec::Faction] == code) {
                ApplyKyotenFields(image, i, KyotenPreset);
                ++given;
            }
    }
    return given;
}

// Field 3 writes fleet byte 2; a field above FleetSize changes nothing.
void ApplyTreasuryFleetField(SaveImage &image, std::size_t field, int value)
{
    if (field == 0)
        WriteLE32(image.Treasury(),
                  static_cast<std::uint32_t>(ClampToField(value, TreasuryFieldMax)));
    else if (field <= FleetSize)
        image.Fleet()[field - 1] = FieldByte(value);
}

} // namespace savedata
