#include "savedata/Roster.h"

#include "savedata/Cp932.h"

#include <utility>

namespace savedata {

namespace {

std::string Scaled(std::uint8_t value, int unit)
{
    return std::to_string(static_cast<int>(value) * unit);
}

// Each text moved into its cell: a braced list would copy every one of them.
template <typename... Texts>
RosterRow MakeRow(Texts &&...texts)
{
    RosterRow row;
    row.reserve(sizeof...(texts));
    (row.push_back(std::forward<Texts>(texts)), ...);
    return row;
}

RosterRow BusyoRow(std::size_t index, std::span<const std::uint8_t, BusyoRec::Size> rec)
{
    using namespace BusyoRec;
    return MakeRow(std::to_string(index), DecodeName(rec.subspan(Name, NameSize)),
                   Scaled(rec[Combat], 1), Scaled(rec[Troops], 100), Scaled(rec[Guns], 100),
                   Scaled(rec[Cannons], 10));
}

RosterRow KyotenRow(std::size_t index, std::span<const std::uint8_t, KyotenRec::Size> rec)
{
    using namespace KyotenRec;
    return MakeRow(std::to_string(index), DecodeName(rec.subspan(Name, NameSize)),
                   Scaled(rec[Strength], 1), Scaled(rec[Garrison], 100), Scaled(rec[Guns], 100),
                   Scaled(rec[Food], 1), Scaled(rec[Koku], 1), Scaled(rec[Income], 1000),
                   Scaled(rec[Population], 1000));
}

} // namespace

std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code)
{
    std::vector<RosterRow> rows;
    for (std::size_t i = 0; i < BusyoRec::Count; ++i) {
        const auto rec = BusyoRecord(image, i);
        if (rec[BusyoRec::Faction] == code)
            rows.push_back(BusyoRow(i, rec));
    }
    return rows;
}

std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code)
{
    std::vector<RosterRow> rows;
    // Slots 62..83 of Block B are not strongholds and are never listed.
    for (std::size_t i = 0; i < KyotenRec::Count; ++i) {
        const auto rec = KyotenRecord(image, i);
        if (rec[KyotenRec::Faction] == code)
            rows.push_back(KyotenRow(i, rec));
    }
    return rows;
}

} // namespace savedata
