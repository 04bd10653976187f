#include "SaveModel.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace save_model {

using savedata::SaveImage;
using savedata::TreasuryFleetFields;

namespace {

template <std::size_t N>
void CopyFrom(std::array<std::uint8_t, N> &to, const Bytes &file, std::size_t offset)
{
    std::copy_n(file.begin() + static_cast<long>(offset), N, to.begin());
}

template <std::size_t N, typename Span>
void CopySpan(std::array<std::uint8_t, N> &to, Span from)
{
    static_assert(Span::extent == N);
    std::copy(from.begin(), from.end(), to.begin());
}

template <std::size_t N>
void Place(Bytes &file, std::size_t offset, const std::array<std::uint8_t, N> &from)
{
    std::copy(from.begin(), from.end(), file.begin() + static_cast<long>(offset));
}

std::uint8_t FieldByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

template <std::size_t N>
std::array<int, N> First(const std::array<int, 7> &values)
{
    std::array<int, N> fields{};
    std::copy_n(values.begin(), N, fields.begin());
    return fields;
}

// Warlord fields 1..4 and the record bytes they write.
constexpr std::array<std::size_t, 4> WarlordBytes = {15, 19, 20, 21};
// Stronghold fields 1..7: the byte the dialog shows, and the bytes OK writes. Strength,
// garrison and food go to both their copies.
struct StrongholdField
{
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

} // namespace

WorkAreas WorkAreas::FromFile(const Bytes &file)
{
    if (file.size() < MinSize)
        throw std::invalid_argument("a save file holds at least 19368 bytes");
    WorkAreas m;
    CopyFrom(m.a, file, 0);
    CopyFrom(m.b, file, BlockBAt);
    CopyFrom(m.t, file, TreasuryAt);
    CopyFrom(m.f, file, FleetAt);
    return m;
}

WorkAreas WorkAreas::Of(const SaveImage &image)
{
    WorkAreas m;
    CopySpan(m.a, image.BlockA());
    CopySpan(m.b, image.BlockB());
    CopySpan(m.t, image.Treasury());
    CopySpan(m.f, image.Fleet());
    return m;
}

void WorkAreas::CopyTo(SaveImage &image) const
{
    std::copy(a.begin(), a.end(), image.BlockA().begin());
    std::copy(b.begin(), b.end(), image.BlockB().begin());
    std::copy(t.begin(), t.end(), image.Treasury().begin());
    std::copy(f.begin(), f.end(), image.Fleet().begin());
}

void WorkAreas::Fill(std::uint8_t value)
{
    a.fill(value);
    b.fill(value);
    t.fill(value);
    f.fill(value);
}

Bytes WorkAreas::Overlay(Bytes file) const
{
    Place(file, 0, a);
    Place(file, BlockBAt, b);
    Place(file, TreasuryAt, t);
    // The fleet lies in Block B's slot 83 and is written after it, so the file keeps the fields.
    Place(file, FleetAt, f);
    return file;
}

TreasuryFleetFields WorkAreas::ShownTreasuryFleet() const
{
    const std::uint32_t raw =
        t[0] | t[1] << 8 | t[2] << 16 | static_cast<std::uint32_t>(t[3]) << 24;
    TreasuryFleetFields shown;
    shown.Treasury = raw > INT_MAX ? 0 : static_cast<int>(raw);
    std::copy(f.begin(), f.end(), shown.Fleet.begin());
    return shown;
}

std::array<int, 4> WorkAreas::WarlordShown(std::size_t i) const
{
    std::array<int, 4> shown{};
    for (std::size_t n = 0; n < shown.size(); ++n)
        shown[n] = Warlord(i, WarlordBytes[n]);
    return shown;
}

std::array<int, 7> WorkAreas::StrongholdShown(std::size_t i) const
{
    std::array<int, 7> shown{};
    for (std::size_t n = 0; n < shown.size(); ++n)
        shown[n] = Stronghold(i, StrongholdBytes[n].shown);
    return shown;
}

void WorkAreas::SetWarlord(std::size_t i, const std::array<int, 4> &fields)
{
    for (std::size_t n = 0; n < WarlordBytes.size(); ++n)
        Warlord(i, WarlordBytes[n]) = FieldByte(fields[n]);
}

void WorkAreas::SetStronghold(std::size_t i, const std::array<int, 7> &fields)
{
    for (std::size_t n = 0; n < StrongholdBytes.size(); ++n) {
        Stronghold(i, StrongholdBytes[n].first) = FieldByte(fields[n]);
        Stronghold(i, StrongholdBytes[n].second) = FieldByte(fields[n]);
    }
}

void WorkAreas::SetTreasuryFleet(const TreasuryFleetFields &fields)
{
    // Treasury: signed 32-bit little-endian; nothing below 0 is ever written.
    const auto value = static_cast<std::uint32_t>(std::max(fields.Treasury, 0));
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = static_cast<std::uint8_t>(value >> (8 * k));
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = FieldByte(fields.Fleet[k]);
}

bool Step::IsWarlord() const
{
    return action == Action::WarlordOk || action == Action::WarlordPresetOk ||
           action == Action::WarlordCancel;
}

bool Step::IsStronghold() const
{
    return action == Action::StrongholdOk || action == Action::StrongholdPresetOk ||
           action == Action::StrongholdUnchangedOk || action == Action::StrongholdCancel;
}

std::size_t Step::Record() const
{
    if (IsWarlord())
        return index % WarlordCount;
    if (IsStronghold())
        return index % StrongholdCount;
    return action == Action::Fleet ? index % 6 : 0;
}

std::string Step::Describe() const
{
    struct Shape
    {
        const char *name;
        std::size_t values;
    };
    static constexpr Shape Shapes[] = {
        {"warlord OK", 4},
        {"warlord preset+OK", 0},
        {"warlord cancel", 4},
        {"stronghold OK", 7},
        {"stronghold preset+OK", 0},
        {"stronghold unchanged OK", 0},
        {"stronghold cancel", 7},
        {"treasury", 1},
        {"fleet", 1},
        {"treasury/fleet fields", 7},
        {"treasury/fleet preset", 0},
        {"save", 0},
    };
    const Shape &shape = Shapes[static_cast<int>(action)];
    std::string text = shape.name;
    // append, not "literal" + string: GCC 12 warns falsely about the latter at -O3
    text.append(" #").append(std::to_string(Record()));
    for (std::size_t n = 0; n < shape.values; ++n)
        text.append(" ").append(std::to_string(values[n]));
    return text;
}

SaveModel::SaveModel(Bytes original)
    : original_(std::move(original)), areas_(WorkAreas::FromFile(original_)),
      shown_(areas_.ShownTreasuryFleet()), saved_(original_)
{}

void SaveModel::Apply(const Step &step)
{
    const std::size_t i = step.Record();
    switch (step.action) {
    case Action::WarlordOk:
        areas_.SetWarlord(i, First<4>(step.values));
        break;
    case Action::WarlordPresetOk:
        areas_.SetWarlord(i, WarlordPreset);
        break;
    case Action::StrongholdOk:
        areas_.SetStronghold(i, step.values);
        break;
    case Action::StrongholdPresetOk:
        areas_.SetStronghold(i, StrongholdPreset);
        break;
    case Action::StrongholdUnchangedOk:
        areas_.SetStronghold(i, areas_.StrongholdShown(i));
        break;
    case Action::Treasury:
        shown_.Treasury = step.values[0];
        break;
    case Action::Fleet:
        shown_.Fleet[i] = step.values[0];
        break;
    case Action::TreasuryFleetFields:
        // Any int, even one no spin field would hold; the image changes only at the save.
        shown_.Treasury = step.values[0];
        std::copy_n(step.values.begin() + 1, shown_.Fleet.size(), shown_.Fleet.begin());
        break;
    case Action::TreasuryFleetPreset:
        shown_ = TreasuryFleetPresetValues;
        break;
    case Action::Save:
        Save();
        break;
    case Action::WarlordCancel:
    case Action::StrongholdCancel:
        break;
    }
}

void SaveModel::Save()
{
    areas_.SetTreasuryFleet(shown_);
    saved_ = areas_.Overlay(original_);
}

void Perform(SaveImage &image, TreasuryFleetFields &shown, const Step &step)
{
    const std::size_t i = step.Record();
    switch (step.action) {
    case Action::WarlordOk:
        savedata::ApplyBusyoFields(image, i, First<4>(step.values));
        break;
    case Action::WarlordPresetOk:
        savedata::ApplyBusyoFields(image, i, savedata::BusyoPreset);
        break;
    case Action::StrongholdOk:
        savedata::ApplyKyotenFields(image, i, step.values);
        break;
    case Action::StrongholdPresetOk:
        savedata::ApplyKyotenFields(image, i, savedata::KyotenPreset);
        break;
    case Action::StrongholdUnchangedOk:
        savedata::ApplyKyotenFields(image, i, savedata::ReadKyotenFields(image, i));
        break;
    case Action::Treasury:
        shown.Treasury = step.values[0];
        break;
    case Action::Fleet:
        shown.Fleet[i] = step.values[0];
        break;
    case Action::TreasuryFleetFields:
        shown.Treasury = step.values[0];
        std::copy_n(step.values.begin() + 1, shown.Fleet.size(), shown.Fleet.begin());
        break;
    case Action::TreasuryFleetPreset:
        shown = savedata::TreasuryFleetPreset;
        break;
    case Action::WarlordCancel:
    case Action::StrongholdCancel:
    case Action::Save:
        break; // cancels write nothing
    }
}

} // namespace save_model
