#pragma once
// The roster rows of one house: every warlord who serves it, every stronghold it owns.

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
// The first two columns are the record index and the name.
struct RosterColumn
{
    std::string_view header;
    int width; // pixels; 0 hides the record index column
    std::size_t byte = 0;
    int unit = 0;
};

inline constexpr std::array<RosterColumn, 6> BusyoColumns = {{
    {"番号", 0},
    {"武将名", 112},
    {"戦闘", 36, BusyoRec::Combat, 1},
    {"兵数", 50, BusyoRec::Troops, 100},
    {"鉄砲", 50, BusyoRec::Guns, 100},
    {"大筒", 50, BusyoRec::Cannons, 10},
}};

inline constexpr std::array<RosterColumn, 9> KyotenColumns = {{
    {"番号", 0},
    {"拠点名", 90},
    {"強度", 36, KyotenRec::Strength, 1},
    {"兵数", 50, KyotenRec::Garrison, 100},
    {"鉄砲", 50, KyotenRec::Guns, 100},
    {"兵糧", 36, KyotenRec::Food, 1},
    {"石高", 36, KyotenRec::Koku, 1},
    {"年収", 50, KyotenRec::Income, 1000},
    {"人口", 50, KyotenRec::Population, 1000},
}};

// Rows in record order for the records whose faction byte equals code.
std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code);
std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code);

} // namespace savedata
