/*
 * Models the editing of a save file on plain byte arrays, and runs the same steps through the
 * savedata functions on a SaveImage. SaveModel copies four areas out of the original file; warlord
 * and stronghold steps change those areas at once, while treasury and fleet steps change only the
 * shown fields. Saving writes the shown fields into the areas and lays these over the original
 * bytes. Perform takes the same Step but leaves saving to its caller, so a test can drive both
 * sides alike and compare them.
 */
#include "tests/model/SaveModel.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <utility>

namespace save_model {

using savedata::SaveImage;
using savedata::TreasuryFleetFields;

namespace {

// The array's size sets how much is read. offset + N must not pass the end of the file, which is
// why FromFile tests the size first.
template <std::size_t N>
void CopyFrom(std::array<std::uint8_t, N> &to, const Bytes &file, std::size_t offset)
{
    std::copy_n(file.begin() + static_cast<long>(offset), N, to.begin());
}

template <std::size_t N, typename Span>
void CopySpan(std::array<std::uint8_t, N> &to, Span from)
{
    // A view of another size, or one sized only at run time, stops the build here instead of
    // overrunning the array.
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
    // Clamping comes before the cast, because a bare cast wraps: 300 becomes 255 here rather than
    // 44, and -5 becomes 0 rather than 251.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// A Step carries seven values whatever its action; a warlord record uses the first four. N must
// not exceed 7.
template <std::size_t N>
std::array<int, N> First(const std::array<int, 7> &values)
{
    std::array<int, N> fields{};
    std::copy_n(values.begin(), N, fields.begin());
    return fields;
}

// Warlord fields 1..4 and the record bytes they write.
constexpr std::array<std::size_t, 4> BusyoBytes = {15, 19, 20, 21};
// Stronghold fields 1..7: the byte the dialog shows, and the bytes OK writes. Strength,
// garrison and food go to both their copies.
struct KyotenField
{
    std::size_t shown, first, second;
};
// The first field is shown from byte 170 and written to 163 and 170. A field with a single copy
// names the same byte three times, so SetKyoten can write twice without a special case.
constexpr std::array<KyotenField, 7> KyotenBytes = {{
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

// The file is taken by value, so the caller's bytes stay as they were. Bytes outside the four
// areas pass through unchanged, and the file must be long enough to hold them all.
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
    // The lowest byte comes first: 10 27 00 00 in hex reads as 10000. The top byte is widened to
    // unsigned before the shift, since 0x80 << 24 does not fit a signed int.
    const std::uint32_t raw =
        t[0] | t[1] << 8 | t[2] << 16 | static_cast<std::uint32_t>(t[3]) << 24;
    TreasuryFleetFields shown;
    // Values above INT_MAX are negative as signed 32-bit numbers and show as 0. As a save writes
    // the shown value back, such a treasury becomes 0 even if nobody edits it.
    shown.Treasury = raw > INT_MAX ? 0 : static_cast<int>(raw);
    std::copy(f.begin(), f.end(), shown.Fleet.begin());
    return shown;
}

std::array<int, 4> WorkAreas::BusyoShown(std::size_t i) const
{
    std::array<int, 4> shown{};
    for (std::size_t n = 0; n < shown.size(); ++n)
        shown[n] = Busyo(i, BusyoBytes[n]);
    return shown;
}

std::array<int, 7> WorkAreas::KyotenShown(std::size_t i) const
{
    std::array<int, 7> shown{};
    for (std::size_t n = 0; n < shown.size(); ++n)
        shown[n] = Kyoten(i, KyotenBytes[n].shown);
    return shown;
}

void WorkAreas::SetBusyo(std::size_t i, const std::array<int, 4> &fields)
{
    for (std::size_t n = 0; n < BusyoBytes.size(); ++n)
        Busyo(i, BusyoBytes[n]) = FieldByte(fields[n]);
}

void WorkAreas::SetKyoten(std::size_t i, const std::array<int, 7> &fields)
{
    for (std::size_t n = 0; n < KyotenBytes.size(); ++n) {
        Kyoten(i, KyotenBytes[n].first) = FieldByte(fields[n]);
        Kyoten(i, KyotenBytes[n].second) = FieldByte(fields[n]);
    }
}

void WorkAreas::SetTreasuryFleet(const TreasuryFleetFields &fields)
{
    // Treasury: signed 32-bit little-endian; nothing below 0 is ever written.
    const auto value = static_cast<std::uint32_t>(std::max(fields.Treasury, 0));
    // Byte k takes bits 8k to 8k + 7, the reverse of ShownTreasuryFleet.
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = static_cast<std::uint8_t>(value >> (8 * k));
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = FieldByte(fields.Fleet[k]);
}

bool Step::IsBusyo() const
{
    return action == Action::BusyoOk || action == Action::BusyoPresetOk ||
           action == Action::BusyoCancel;
}

bool Step::IsKyoten() const
{
    return action == Action::KyotenOk || action == Action::KyotenPresetOk ||
           action == Action::KyotenUnchangedOk || action == Action::KyotenCancel;
}

// The remainder turns any index into a valid record, so steps may carry arbitrary numbers: index 8
// means entry 2 for a fleet step. Actions without a record give 0.
std::size_t Step::Record() const
{
    if (IsBusyo())
        return index % BusyoCount;
    if (IsKyoten())
        return index % KyotenCount;
    return action == Action::Fleet ? index % 6 : 0;
}

std::string Step::Describe() const
{
    struct Shape
    {
        const char *name;
        std::size_t values;
    };
    // Indexed by the action's numeric value, so the rows must stay in the order of the Action
    // enum, and a new action needs its row at the same place. The number says how many of the
    // step's values are worth printing.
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

// areas_ and saved_ read original_, not the parameter, which has been moved from by then.
// original_ must therefore be declared before them in the class, and areas_ before shown_. Until
// the first save, saved_ equals the original.
SaveModel::SaveModel(Bytes original)
    : original_(std::move(original)), areas_(WorkAreas::FromFile(original_)),
      shown_(areas_.ShownTreasuryFleet()), saved_(original_)
{}

void SaveModel::Apply(const Step &step)
{
    const std::size_t i = step.Record();
    switch (step.action) {
    case Action::BusyoOk:
        areas_.SetBusyo(i, First<4>(step.values));
        break;
    case Action::BusyoPresetOk:
        areas_.SetBusyo(i, BusyoPreset);
        break;
    case Action::KyotenOk:
        areas_.SetKyoten(i, step.values);
        break;
    case Action::KyotenPresetOk:
        areas_.SetKyoten(i, KyotenPreset);
        break;
    case Action::KyotenUnchangedOk:
        // This can still change bytes: if byte 163 holds 5 and byte 170 holds 9, the dialog shows
        // 9 and OK writes 9 to both.
        areas_.SetKyoten(i, areas_.KyotenShown(i));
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
    case Action::BusyoCancel:
    case Action::KyotenCancel:
        break;
    }
}

// The shown fields must reach the areas before the overlay, or the file would get the old treasury
// and fleet. Overlaying the original each time loses nothing, because the areas hold every edit
// made so far.
void SaveModel::Save()
{
    areas_.SetTreasuryFleet(shown_);
    saved_ = areas_.Overlay(original_);
}

// Treasury and fleet steps change only shown, which the caller owns and must keep between steps;
// the image does not see them here.
void Perform(SaveImage &image, TreasuryFleetFields &shown, const Step &step)
{
    const std::size_t i = step.Record();
    switch (step.action) {
    case Action::BusyoOk:
        savedata::ApplyBusyoFields(image, i, First<4>(step.values));
        break;
    case Action::BusyoPresetOk:
        savedata::ApplyBusyoFields(image, i, savedata::BusyoPreset);
        break;
    case Action::KyotenOk:
        savedata::ApplyKyotenFields(image, i, step.values);
        break;
    case Action::KyotenPresetOk:
        savedata::ApplyKyotenFields(image, i, savedata::KyotenPreset);
        break;
    case Action::KyotenUnchangedOk:
        // The fields are read back from the image just before, so the values depend on the steps
        // already performed.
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
    case Action::BusyoCancel:
    case Action::KyotenCancel:
    case Action::Save:
        break; // cancels write nothing
    }
}

} // namespace save_model
