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

std::optional<std::size_t> ParseRecordIndex(std::string_view text, std::size_t count)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || index >= count)
        return std::nullopt;
    return index;
}

namespace {

std::uint8_t FieldByte(int value)
{
    return LowByte(ClampToField(value, ByteFieldMax));
}

// Field n of the stronghold dialog and the bytes its OK writes, in write order.
struct KyotenFieldBytes
{
    std::size_t shown;
    std::size_t first;
    std::size_t second; // same as first where there is no second copy
};

constexpr std::array<KyotenFieldBytes, 7> KyotenFieldMap = {{
    {KyotenRec::Strength2, KyotenRec::Strength, KyotenRec::Strength2},
    {KyotenRec::Garrison2, KyotenRec::Garrison, KyotenRec::Garrison2},
    {KyotenRec::Guns, KyotenRec::Guns, KyotenRec::Guns},
    {KyotenRec::Food2, KyotenRec::Food, KyotenRec::Food2},
    {KyotenRec::Koku, KyotenRec::Koku, KyotenRec::Koku},
    {KyotenRec::Income, KyotenRec::Income, KyotenRec::Income},
    {KyotenRec::Population, KyotenRec::Population, KyotenRec::Population},
}};

constexpr std::array<std::size_t, 4> BusyoFieldMap = {BusyoRec::Combat, BusyoRec::Troops,
                                                      BusyoRec::Guns, BusyoRec::Cannons};

} // namespace

std::string BusyoName(const SaveImage &image, std::size_t index)
{
    return DecodeName(BusyoRecord(image, index).subspan(BusyoRec::Name, BusyoRec::NameSize));
}

BusyoFields ReadBusyoFields(const SaveImage &image, std::size_t index)
{
    const auto rec = BusyoRecord(image, index);
    BusyoFields fields{};
    for (std::size_t n = 0; n < fields.size(); ++n)
        fields[n] = rec[BusyoFieldMap[n]];
    return fields;
}

void ApplyBusyoFields(SaveImage &image, std::size_t index, const BusyoFields &fields)
{
    const auto rec = BusyoRecord(image, index);
    for (std::size_t n = 0; n < fields.size(); ++n)
        rec[BusyoFieldMap[n]] = FieldByte(fields[n]);
}

std::string KyotenName(const SaveImage &image, std::size_t index)
{
    return DecodeName(KyotenRecord(image, index).subspan(KyotenRec::Name, KyotenRec::NameSize));
}

KyotenFields ReadKyotenFields(const SaveImage &image, std::size_t index)
{
    const auto rec = KyotenRecord(image, index);
    KyotenFields fields{};
    for (std::size_t n = 0; n < fields.size(); ++n)
        fields[n] = rec[KyotenFieldMap[n].shown];
    return fields;
}

void ApplyKyotenFields(SaveImage &image, std::size_t index, const KyotenFields &fields)
{
    const auto rec = KyotenRecord(image, index);
    for (std::size_t n = 0; n < fields.size(); ++n) {
        rec[KyotenFieldMap[n].first] = FieldByte(fields[n]);
        rec[KyotenFieldMap[n].second] = FieldByte(fields[n]);
    }
}

TreasuryFleetFields ReadTreasuryFleetFields(const SaveImage &image)
{
    const auto t = image.Treasury();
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
    for (std::size_t b = 0; b < TreasurySize; ++b)
        t[b] = static_cast<std::uint8_t>(value >> (8 * b));
    const auto fleet = image.Fleet();
    for (std::size_t b = 0; b < FleetSize; ++b)
        fleet[b] = FieldByte(fields.Fleet[b]);
}

} // namespace savedata
