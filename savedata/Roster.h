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

struct RosterColumn
{
    std::string_view header;
    int width; // pixels; 0 hides the record index column
};

inline constexpr std::array<RosterColumn, 6> BusyoColumns = {{
    {"番号", 0},
    {"武将名", 112},
    {"戦闘", 36},
    {"兵数", 50},
    {"鉄砲", 50},
    {"大筒", 50},
}};

inline constexpr std::array<RosterColumn, 9> KyotenColumns = {{
    {"番号", 0},
    {"拠点名", 90},
    {"強度", 36},
    {"兵数", 50},
    {"鉄砲", 50},
    {"兵糧", 36},
    {"石高", 36},
    {"年収", 50},
    {"人口", 50},
}};

// Rows in record order for the records whose faction byte equals code.
std::vector<RosterRow> BusyoRows(const SaveImage &image, FactionCode code);
std::vector<RosterRow> KyotenRows(const SaveImage &image, FactionCode code);

} // namespace savedata
