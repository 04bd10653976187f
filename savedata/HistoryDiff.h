#pragma once
// How an earlier version of a save differs from the file now, in the dialogs' own words.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace savedata {

struct VersionDifference
{
    // One line per changed field, in file order: "坂井勘解由　兵数 235 → 255".
    std::vector<std::string> fields;
    std::size_t warlords = 0;    // records with a changed field
    std::size_t strongholds = 0; // the same
    bool treasury = false;
    bool fleet = false;
    // Differing bytes outside those fields, where both files hold them.
    std::uint64_t otherBytes = 0;
    bool otherAtLeast = false; // a file too large to compare whole
    std::uint64_t versionSize = 0, nowSize = 0;
    bool same = false; // byte for byte, the size included
};

// version and now are the files' first bytes; the sizes are of the whole files.
VersionDifference CompareVersions(std::span<const std::uint8_t> version, std::uint64_t versionSize,
                                  std::span<const std::uint8_t> now, std::uint64_t nowSize);

// "武将 3 / 拠点 1 / 資金 / 軍船", or "同じ内容".
std::string SummaryLine(const VersionDifference &difference);
// The field lines, then the other bytes and the size when they differ.
std::vector<std::string> DifferenceLines(const VersionDifference &difference);

// What version holds, as the dialogs name it: house by house, each record whose bytes differ
// from now (every record now does not hold), with all its fields; then the treasury and the
// fleet. So a version can be read even when the file now is cut short or foreign.
std::vector<std::string> ValueLines(std::span<const std::uint8_t> version,
                                    std::span<const std::uint8_t> now);

} // namespace savedata
