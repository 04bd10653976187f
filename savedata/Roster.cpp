#include "savedata/Roster.h"

#include "savedata/Cp932.h"

namespace savedata {

namespace {

// Every record of `code` among the first `count`, in record order: the index, the name (at
// the record's start), then each value column in its unit.
static_assert(BusyoRec::Name == 0 && KyotenRec::Name == 0);
template <std::size_t Columns, typename RecordAt>
std::vector<RosterRow>
RowsOfHouse(FactionCode code, std::size_t count, std::size_t factionByte, std::size_t nameSize,
            const std::array<RosterColumn, Columns> &columns, RecordAt recordAt)
{
    std::vector<RosterRow> rows;
    for (std::size_t i = 0; i < count; ++i) {
        const auto rec = recordAt(i);
        if (rec[factionByte] != code)
            continue;
        RosterRow &row = rows.emplace_back();
        row.reserve(Columns);
        row.push_back(std::to_string(i));
        row.push_back(DecodeName(rec.first(nameSize)));
        for (std::size_t c = 2; c < Columns; ++c)
            row.push_back(std::to_string(static_cast<int>(rec[columns[c].byte]) * columns[c].unit));
    }
    return rows;
}

} // namespace

std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code)
{
    return RowsOfHouse(code, BusyoRec::Count, BusyoRec::Faction, BusyoRec::NameSize, BusyoColumns,
                       [&image](std::size_t i) { return BusyoRecord(image, i); });
}

std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code)
{
    // Slots 62..83 of Block B are not strongholds and are never listed.
    return RowsOfHouse(code, KyotenRec::Count, KyotenRec::Faction, KyotenRec::NameSize,
                       KyotenColumns, [&image](std::size_t i) { return KyotenRecord(image, i); });
}

} // namespace savedata
