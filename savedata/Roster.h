#pragma once
// The roster rows of one house: every warlord who serves it, every stronghold it owns.

#include "savedata/FieldTable.h"
#include "savedata/Layout.h"
#include "savedata/SaveImage.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace savedata {

// A row's texts: the record index, the name, then the values scaled to their units.
using RosterRow = std::vector<std::string>;

// A column: its header and width, and for a value the record byte and the unit it counts in.
// The first two columns are the record index and the name; the values are the kind's fields
// that have a roster header, each read from its first copy.
struct RosterColumn
{
    std::string_view header;
    int width; // pixels; 0 hides the record index column
    std::size_t byte = 0;
    int unit = 0;
};

template <RecordKind Kind>
constexpr std::size_t RosterValueCount()
{
    std::size_t count = 0;
    for (const Field &field : FieldsOf(Kind))
        count += field.rosterHeader.empty() ? 0 : 1;
    return count;
}

template <RecordKind Kind>
constexpr std::array<RosterColumn, 2 + RosterValueCount<Kind>()>
RosterColumnsOf(std::string_view nameHeader, int nameWidth)
{
    std::array<RosterColumn, 2 + RosterValueCount<Kind>()> columns{};
    columns[0] = {"番号", 0};
    columns[1] = {nameHeader, nameWidth};
    std::size_t c = 2;
    for (const Field &field : FieldsOf(Kind))
        if (!field.rosterHeader.empty())
            columns[c++] = {field.rosterHeader, field.rosterWidth, field.offset, field.unit};
    return columns;
}

inline constexpr auto BusyoColumns = RosterColumnsOf<RecordKind::Warlord>("武将名", 112);
inline constexpr auto KyotenColumns = RosterColumnsOf<RecordKind::Stronghold>("拠点名", 90);
static_assert(BusyoColumns.size() == 6 && KyotenColumns.size() == 9);

// Rows in record order for the records whose faction byte equals code.
std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code);
std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code);

} // namespace savedata
