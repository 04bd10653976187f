/*
 * Moves values between the dialogs' integers and the raw bytes of a SaveImage. Two tables say
 * which byte a field shows and which bytes it writes; ReadFields and ApplyFields walk them for
 * warlords and strongholds alike, while treasury and fleet are handled apart. Reads return copies,
 * so an edit reaches the image only through an Apply call, which first brings the value into its
 * field's range.
 */
#include "savedata/RecordEdit.h"

#include "savedata/Cp932.h"

#include <algorithm>
#include <charconv>

namespace savedata {

int ClampToField(long long value, int max)
{
    return static_cast<int>(std::clamp<long long>(value, 0, max));
}

std::uint8_t LowByte(int value)
{
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

// from_chars accepts no leading space or sign here and stops at the first non-digit, so "12a"
// fails the end test. With a count of 62, "61" gives 61 and "62" gives nullopt.
std::optional<std::size_t> ParseRecordIndex(std::string_view text, std::size_t count)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || index >= count)
        return std::nullopt;
    return index;
}

namespace {

// Clamped before the low byte is taken, so 300 is stored as 255; LowByte alone would give 44.
std::uint8_t FieldByte(int value)
{
    return LowByte(ClampToField(value, ByteFieldMax));
}

// Field n of a dialog and the bytes its OK writes, in write order.
struct FieldBytes
{
    std::size_t shown;
    std::size_t first;
    std::size_t second; // same as first where there is no second copy
};

constexpr FieldBytes OneCopy(std::size_t offset)
{
    return {offset, offset, offset};
}

constexpr std::array<FieldBytes, 4> BusyoFieldMap = {
    OneCopy(BusyoRec::Combat),
    OneCopy(BusyoRec::Troops),
    OneCopy(BusyoRec::Guns),
    OneCopy(BusyoRec::Cannons),
};

// Entry n belongs to element n of KyotenFields, so the order must match. Strength is read from
// byte 170 and written to 163 and 170.
constexpr std::array<FieldBytes, 7> KyotenFieldMap = {{
    {KyotenRec::Strength2, KyotenRec::Strength, KyotenRec::Strength2},
    {KyotenRec::Garrison2, KyotenRec::Garrison, KyotenRec::Garrison2},
    OneCopy(KyotenRec::Guns),
    {KyotenRec::Food2, KyotenRec::Food, KyotenRec::Food2},
    OneCopy(KyotenRec::Koku),
    OneCopy(KyotenRec::Income),
    OneCopy(KyotenRec::Population),
}};

template <std::size_t N>
std::array<int, N> ReadFields(std::span<const std::uint8_t> rec,
                              const std::array<FieldBytes, N> &map)
{
    std::array<int, N> fields{};
    for (std::size_t n = 0; n < N; ++n)
        fields[n] = rec[map[n].shown];
    return fields;
}

template <std::size_t N>
void ApplyFields(std::span<std::uint8_t> rec, const std::array<FieldBytes, N> &map,
                 const std::array<int, N> &fields)
{
    // With one copy the second write repeats the first. Applying unedited fields can still change
    // a record: if byte 163 holds 50 and byte 170 holds 60, both end as 60.
    for (std::size_t n = 0; n < N; ++n) {
        rec[map[n].first] = FieldByte(fields[n]);
        rec[map[n].second] = FieldByte(fields[n]);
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
    return ReadFields(BusyoRecord(image, index), BusyoFieldMap);
}

KyotenFields ReadKyotenFields(const SaveImage &image, std::size_t index)
{
    return ReadFields(KyotenRecord(image, index), KyotenFieldMap);
}

void ApplyBusyoFields(SaveImage &image, std::size_t index, const BusyoFields &fields)
{
    ApplyFields(BusyoRecord(image, index), BusyoFieldMap, fields);
}

void ApplyKyotenFields(SaveImage &image, std::size_t index, const KyotenFields &fields)
{
    ApplyFields(KyotenRecord(image, index), KyotenFieldMap, fields);
}

TreasuryFleetFields ReadTreasuryFleetFields(const SaveImage &image)
{
    const auto t = image.Treasury();
    // The shifts read little-endian on any host. The cast to a signed type below must come before
    // the clamp: FF FF FF FF becomes -1 and shows as 0.
    const std::uint32_t raw =
        static_cast<std::uint32_t>(t[0]) | static_cast<std::uint32_t>(t[1]) << 8 |
        static_cast<std::uint32_t>(t[2]) << 16 | static_cast<std::uint32_t>(t[3]) << 24;
    TreasuryFleetFields fields;
    fields.Treasury = ClampToField(static_cast<std::int32_t>(raw), TreasuryFieldMax);
    const auto fleet = image.Fleet();
    std::copy(fleet.begin(), fleet.end(), fields.Fleet.begin());
    return fields;
}

void ApplyTreasuryFleetFields(SaveImage &image, const TreasuryFleetFields &fields)
{
    const auto value = static_cast<std::uint32_t>(ClampToField(fields.Treasury, TreasuryFieldMax));
    const auto t = image.Treasury();
    // 900000 is 0x000DBBA0 and is stored as A0 BB 0D 00.
    for (std::size_t b = 0; b < TreasurySize; ++b)
        t[b] = static_cast<std::uint8_t>(value >> (8 * b));
    const auto fleet = image.Fleet();
    for (std::size_t b = 0; b < FleetSize; ++b)
        fleet[b] = FieldByte(fields.Fleet[b]);
}

} // namespace savedata
