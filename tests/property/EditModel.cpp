/*
 * Draws random edit sequences and works out in two separate ways what they do to a save file.
 * RandomSteps turns a generator into Steps; ExpectedFile::Apply carries each one out on plain file
 * bytes at literal offsets, and Perform does the same one through the savedata functions.
 * Confirmed dialog edits reach the bytes at once, while the treasury and the ships stay in the
 * shown fields until a save. Both sides must get the same steps in the same order, and on a Save
 * step the caller saves the image itself, since Perform leaves it alone.
 */
#include "EditModel.h"

#include <algorithm>
#include <array>
#include <climits>

namespace property {

namespace {

// Mostly values a spin field holds; now and then one beyond its bounds.
int FieldValue(std::mt19937_64 &random)
{
    // Cases 0 to 3 come up once in twenty draws each, so both sides of the clamp and the exact
    // bounds turn up regularly; the other sixteen are uniform over a byte.
    std::uniform_int_distribution<int> pick(0, 19);
    switch (pick(random)) {
    case 0:
        return std::uniform_int_distribution<int>(INT_MIN, -1)(random);
    case 1:
        return std::uniform_int_distribution<int>(256, INT_MAX)(random);
    case 2:
        return 255;
    case 3:
        return 0;
    default:
        return std::uniform_int_distribution<int>(0, 255)(random);
    }
}

int TreasuryValue(std::mt19937_64 &random)
{
    std::uniform_int_distribution<int> pick(0, 9);
    switch (pick(random)) {
    case 0:
        return INT_MAX;
    case 1:
        return 0;
    case 2:
        return std::uniform_int_distribution<int>(INT_MIN, -1)(random);
    default:
        return std::uniform_int_distribution<int>(0, INT_MAX)(random);
    }
}

std::vector<int> FieldValues(std::mt19937_64 &random, int count)
{
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int &v : values)
        v = FieldValue(random);
    return values;
}

std::uint8_t FieldByte(int value)
{
    // Clamping has to come before the narrowing: 300 becomes 255 and -5 becomes 0, where the cast
    // alone would keep the low eight bits and give 44 and 251.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Perform takes BusyoPreset and KyotenPreset for the same steps, so a value changed on one side
// alone shows as a difference.
constexpr std::array<int, 4> WarlordPreset = {10, 60, 60, 60};
constexpr std::array<int, 7> StrongholdPreset = {60, 60, 60, 60, 80, 13, 80};

// Warlord fields 1..4 and the record bytes they write.
constexpr std::array<std::size_t, 4> WarlordBytes = {15, 19, 20, 21};
// Stronghold fields 1..7: the byte the dialog shows, and the bytes OK writes.
struct StrongholdField
{
    // Where first and second differ, the record holds the value twice and shown is the second
    // copy; where they agree, both writes hit the same byte.
    std::size_t shown, first, second;
};
constexpr std::array<StrongholdField, 7> StrongholdBytes = {{
    {170, 163, 170},
    {171, 164, 171},
    {165, 165, 165},
    {172, 166, 172},
    {167, 167, 167},
    {168, 168, 168},
    {169, 169, 169},
}};

template <std::size_t N>
std::array<int, N> AsFields(const std::vector<int> &values)
{
    // values must hold at least N entries, because copy_n reads N of them without looking at the
    // size.
    std::array<int, N> fields{};
    std::copy_n(values.begin(), N, fields.begin());
    return fields;
}

} // namespace

std::string Step::Describe() const
{
    // Indexed by the action's number, so the names must stay in the order of the Action
    // enumerators.
    static constexpr const char *Names[] = {
        "warlord OK",
        "warlord preset+OK",
        "warlord cancel",
        "stronghold OK",
        "stronghold preset+OK",
        "stronghold unchanged OK",
        "stronghold cancel",
        "treasury",
        "fleet",
        "treasury/fleet preset",
        "save",
    };
    std::string text = Names[static_cast<int>(action)];
    text += " #" + std::to_string(index);
    for (int v : values)
        text += " " + std::to_string(v);
    return text;
}

std::vector<Step> RandomSteps(std::mt19937_64 &random)
{
    // One sequence in eight is empty: a load then a save.
    const int count = std::uniform_int_distribution<int>(0, 7)(random) == 0
                          ? 0
                          : std::uniform_int_distribution<int>(1, 30)(random);
    std::vector<Step> steps(static_cast<std::size_t>(count));
    // Save has to remain the last enumerator, or the actions after it would not be drawn.
    std::uniform_int_distribution<int> action(0, static_cast<int>(Action::Save));
    for (Step &step : steps) {
        step.action = static_cast<Action>(action(random));
        switch (step.action) {
        case Action::WarlordOk:
        case Action::WarlordCancel: // what was typed before the cancel
            // The values are drawn before the index that the fall-through adds; swapping the two
            // would give another sequence for the same seed.
            step.values = FieldValues(random, 4);
            [[fallthrough]];
        case Action::WarlordPresetOk:
            step.index = std::uniform_int_distribution<std::size_t>(0, 101)(random);
            break;
        case Action::StrongholdOk:
        case Action::StrongholdCancel:
            step.values = FieldValues(random, 7);
            [[fallthrough]];
        case Action::StrongholdPresetOk:
        case Action::StrongholdUnchangedOk:
            step.index = std::uniform_int_distribution<std::size_t>(0, 61)(random);
            break;
        case Action::Treasury:
            step.values = {TreasuryValue(random)};
            break;
        case Action::Fleet:
            step.index = std::uniform_int_distribution<std::size_t>(0, 5)(random);
            step.values = {FieldValue(random)};
            break;
        case Action::TreasuryFleetPreset:
        case Action::Save:
            break;
        }
    }
    return steps;
}

// image_ must copy original before saved_ takes it over by move; the order in which the members
// are declared ensures this.
ExpectedFile::ExpectedFile(property::Bytes original) : image_(original), saved_(std::move(original))
{
    // The top byte is made unsigned before its shift, as 0x80 << 24 does not fit an int. Bytes 00
    // 00 00 80 give 0x80000000, which is above INT_MAX, so the field shows 0.
    const std::uint32_t raw = image_[19364] | image_[19365] << 8 | image_[19366] << 16 |
                              static_cast<std::uint32_t>(image_[19367]) << 24;
    shown_.Treasury = raw > INT_MAX ? 0 : static_cast<int>(raw);
    for (std::size_t k = 0; k < 6; ++k)
        shown_.Fleet[k] = image_[17185 + k];
}

void ExpectedFile::Apply(const Step &step)
{
    const std::size_t i = step.index;
    switch (step.action) {
    case Action::WarlordOk:
        for (std::size_t n = 0; n < 4; ++n)
            Warlord(i, WarlordBytes[n]) = FieldByte(step.values[n]);
        break;
    case Action::WarlordPresetOk:
        for (std::size_t n = 0; n < 4; ++n)
            Warlord(i, WarlordBytes[n]) = FieldByte(WarlordPreset[n]);
        break;
    case Action::StrongholdOk:
    case Action::StrongholdPresetOk:
    case Action::StrongholdUnchangedOk:
        for (std::size_t n = 0; n < 7; ++n) {
            // An unchanged OK still writes, because the shown copy replaces the first one: with 5
            // in byte 163 and 9 in byte 170, both hold 9 afterwards.
            const int value = step.action == Action::StrongholdOk ? step.values[n]
                              : step.action == Action::StrongholdPresetOk
                                  ? StrongholdPreset[n]
                                  : Stronghold(i, StrongholdBytes[n].shown);
            Stronghold(i, StrongholdBytes[n].first) = FieldByte(value);
            Stronghold(i, StrongholdBytes[n].second) = FieldByte(value);
        }
        break;
    case Action::Treasury:
        // Only the field changes here; the value reaches image_ in Save.
        shown_.Treasury = step.values[0];
        break;
    case Action::Fleet:
        shown_.Fleet[i] = step.values[0];
        break;
    case Action::TreasuryFleetPreset:
        shown_ = {900000, {20, 20, 20, 20, 20, 20}};
        break;
    case Action::Save:
        Save();
        break;
    case Action::WarlordCancel:
    case Action::StrongholdCancel:
        break;
    }
}

void ExpectedFile::Save()
{
    // Treasury: signed 32-bit little-endian; nothing below 0 is ever written.
    const auto treasury = static_cast<std::uint32_t>(std::max(shown_.Treasury, 0));
    // Lowest byte first: 900000 is 0x000DBBA0 and goes out as A0 BB 0D 00.
    for (std::size_t k = 0; k < 4; ++k)
        image_[19364 + k] = static_cast<std::uint8_t>(treasury >> (8 * k));
    // The ships go into saved_ alone, so image_ keeps its loaded bytes there. Slot 83 starts at
    // 2244 + 178 * 83 = 17018, which puts them at its bytes 167 to 172.
    saved_ = image_;
    // The fleet lies in Block B's slot 83 and is written after it, so the file keeps the fields.
    for (std::size_t k = 0; k < 6; ++k)
        saved_[17185 + k] = FieldByte(shown_.Fleet[k]);
}

void Perform(savedata::SaveImage &image, savedata::TreasuryFleetFields &shown, const Step &step)
{
    using namespace savedata;
    const std::size_t i = step.index;
    switch (step.action) {
    case Action::WarlordOk:
        ApplyBusyoFields(image, i, AsFields<4>(step.values));
        break;
    case Action::WarlordPresetOk:
        ApplyBusyoFields(image, i, BusyoPreset);
        break;
    case Action::StrongholdOk:
        ApplyKyotenFields(image, i, AsFields<7>(step.values));
        break;
    case Action::StrongholdPresetOk:
        ApplyKyotenFields(image, i, KyotenPreset);
        break;
    case Action::StrongholdUnchangedOk:
        ApplyKyotenFields(image, i, ReadKyotenFields(image, i));
        break;
    case Action::Treasury:
        shown.Treasury = step.values[0];
        break;
    case Action::Fleet:
        shown.Fleet[i] = step.values[0];
        break;
    case Action::TreasuryFleetPreset:
        shown = TreasuryFleetPreset;
        break;
    case Action::WarlordCancel:
    case Action::StrongholdCancel:
    case Action::Save:
        break; // a save is the caller's; cancels write nothing
    }
}

} // namespace property
