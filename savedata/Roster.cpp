#include "savedata/Roster.h"

#include "savedata/Cp932.h"

namespace savedata {

namespace {

// A value column of a roster: the record byte and the unit it counts in.
struct ValueColumn
{
    std::size_t offset;
    int unit;
};

// What a roster lists of each record: the name at the record's start, then the values.
static_assert(BusyoRec::Name == 0 && KyotenRec::Name == 0);
template <std::size_t Columns>
struct RosterShape
{
    std::size_t count;
    std::size_t factionByte;
    std::size_t nameSize;
    std::array<ValueColumn, Columns> values;
};

constexpr RosterShape<4> BusyoShape = {BusyoRec::Count,
                                       BusyoRec::Faction,
                                       BusyoRec::NameSize,
                                       {{
                                           {BusyoRec::Combat, 1},
                                           {BusyoRec::Troops, 100},
                                           {BusyoRec::Guns, 100},
                                           {BusyoRec::Cannons, 10},
                                       }}};

// Slots 62..83 of Block B are not strongholds and are never listed.
constexpr RosterShape<7> KyotenShape = {KyotenRec::Count,
                                        KyotenRec::Faction,
                                        KyotenRec::NameSize,
                                        {{
                                            {KyotenRec::Strength, 1},
                                            {KyotenRec::Garrison, 100},
                                            {KyotenRec::Guns, 100},
                                            {KyotenRec::Food, 1},
                                            {KyotenRec::Koku, 1},
                                            {KyotenRec::Income, 1000},
                                            {KyotenRec::Population, 1000},
                                        }}};

// Every record of `code`, in record order: the index, the name, each value in its unit.
template <std::size_t Columns, typename RecordAt>
std::vector<RosterRow> RowsOfHouse(FactionCode code, const RosterShape<Columns> &shape,
                                   RecordAt recordAt)
{
    std::vector<RosterRow> rows;
    for (std::size_t i = 0; i < shape.count; ++i) {
        const auto rec = recordAt(i);
        if (rec[shape.factionByte] != code)
            continue;
        RosterRow &row = rows.emplace_back();
        row.reserve(2 + Columns);
        row.push_back(std::to_string(i));
        row.push_back(DecodeName(rec.first(shape.nameSize)));
        for (const ValueColumn &value : shape.values)
            row.push_back(std::to_string(static_cast<int>(rec[value.offset]) * value.unit));
    }
    return rows;
}

} // namespace

std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code)
{
    return RowsOfHouse(code, BusyoShape, [&image](std::size_t i) { return BusyoRecord(image, i); });
}

std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code)
{
    return RowsOfHouse(code, KyotenShape,
                       [&image](std::size_t i) { return KyotenRecord(image, i); });
}

} // namespace savedata
