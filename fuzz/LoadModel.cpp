/*
 * Keeps a second account of four save blocks in plain byte arrays and plays the same edits on it
 * and on the SaveImage, so that any disagreement ends in FUZZ_CHECK. A model is taken from raw
 * file bytes or from an image, and can be written back over either. ApplyEdit passes warlord and
 * stronghold edits to a helper that first compares what both sides show, then changes both;
 * treasury and fleet edits stay in the shown fields until SetTreasuryFleet puts them into the
 * model. CheckRosters compares the lists built from the image with the model's bytes.
 */
#include "LoadModel.h"

#include "FuzzSupport.h"

#include "Cp932.h"
#include "Roster.h"

#include <algorithm>
#include <climits>
#include <string>

namespace fuzzing {

using savedata::SaveImage;
using savedata::TreasuryFleetFields;

namespace {

template <std::size_t N>
void CopyFrom(std::array<std::uint8_t, N> &to, const std::vector<std::uint8_t> &file,
              std::size_t offset)
{
    std::copy_n(file.begin() + static_cast<long>(offset), N, to.begin());
}

template <std::size_t N, typename Span>
void CopySpan(std::array<std::uint8_t, N> &to, Span from)
{
    // The span's fixed extent must equal the array's size, so a block whose size differs between
    // model and image stops the build instead of copying out of bounds.
    static_assert(Span::extent == N);
    std::copy(from.begin(), from.end(), to.begin());
}

template <std::size_t N>
void Place(std::vector<std::uint8_t> &file, std::size_t offset,
           const std::array<std::uint8_t, N> &from)
{
    std::copy(from.begin(), from.end(), file.begin() + static_cast<long>(offset));
}

// Out-of-range values saturate rather than wrap: -5 becomes 0 and 300 becomes 255, where a bare
// cast would give 251 and 44.
std::uint8_t FieldByte(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

ModelImage ModelImage::FromFile(const std::vector<std::uint8_t> &file)
{
    // Must come before the copies, since CopyFrom does no bounds check of its own.
    FUZZ_CHECK(file.size() >= MinSize);
    ModelImage m;
    CopyFrom(m.a, file, 0);
    CopyFrom(m.b, file, 2244);
    CopyFrom(m.t, file, 19364);
    CopyFrom(m.f, file, 17185);
    return m;
}

ModelImage ModelImage::Of(const SaveImage &image)
{
    ModelImage m;
    CopySpan(m.a, image.BlockA());
    CopySpan(m.b, image.BlockB());
    CopySpan(m.t, image.Treasury());
    CopySpan(m.f, image.Fleet());
    return m;
}

// The image's accessors return spans onto its own bytes, so copying into them changes the image in
// place.
void ModelImage::CopyTo(SaveImage &image) const
{
    std::copy(a.begin(), a.end(), image.BlockA().begin());
    std::copy(b.begin(), b.end(), image.BlockB().begin());
    std::copy(t.begin(), t.end(), image.Treasury().begin());
    std::copy(f.begin(), f.end(), image.Fleet().begin());
}

void ModelImage::Fill(std::uint8_t value)
{
    a.fill(value);
    b.fill(value);
    t.fill(value);
    f.fill(value);
}

// Takes the file by value, so the caller's copy stays as it was and bytes outside the four blocks
// come through untouched. The offsets must match those in FromFile, and the file must already be
// long enough, because Place overwrites and never grows it.
std::vector<std::uint8_t> ModelImage::Overlay(std::vector<std::uint8_t> file) const
{
    Place(file, 0, a);
    Place(file, 2244, b);
    Place(file, 19364, t);
    Place(file, 17185, f);
    return file;
}

TreasuryFleetFields ModelImage::ShownTreasuryFleet() const
{
    // Low byte first: A0 BB 0D 00 reads as 0x000DBBA0, which is 900000. The top byte is made
    // unsigned before the shift, since a value of 0x80 or more would otherwise reach the sign bit
    // of an int.
    const std::uint32_t raw =
        t[0] | t[1] << 8 | t[2] << 16 | static_cast<std::uint32_t>(t[3]) << 24;
    TreasuryFleetFields shown;
    shown.Treasury = raw > INT_MAX ? 0 : static_cast<int>(raw); // negative shows as 0
    std::copy(f.begin(), f.end(), shown.Fleet.begin());
    return shown;
}

// Takes the fields in the order WarlordShown returns them; both must name the same offsets. The
// other bytes of the record keep their values.
void ModelImage::SetWarlord(std::size_t i, const std::array<int, 4> &fields)
{
    static constexpr std::array<std::size_t, 4> Bytes = {15, 19, 20, 21};
    for (std::size_t n = 0; n < Bytes.size(); ++n)
        Warlord(i, Bytes[n]) = FieldByte(fields[n]);
}

void ModelImage::SetStronghold(std::size_t i, const std::array<int, 7> &fields)
{
    // Strength, garrison and food go to both their copies.
    static constexpr std::array<std::array<std::size_t, 2>, 7> Bytes = {{
        {163, 170},
        {164, 171},
        {165, 165},
        {166, 172},
        {167, 167},
        {168, 168},
        {169, 169},
    }};
    // A pair that names one offset twice is a field with a single copy, and its second write
    // merely repeats the first.
    for (std::size_t n = 0; n < Bytes.size(); ++n) {
        Stronghold(i, Bytes[n][0]) = FieldByte(fields[n]);
        Stronghold(i, Bytes[n][1]) = FieldByte(fields[n]);
    }
}

void ModelImage::SetTreasuryFleet(const TreasuryFleetFields &fields)
{
    // Negative amounts become 0 before the cast, which would otherwise turn -1 into 0xFFFFFFFF.
    // The bytes then go out lowest first, the reverse of ShownTreasuryFleet.
    const auto value = static_cast<std::uint32_t>(std::max(fields.Treasury, 0));
    for (std::size_t k = 0; k < t.size(); ++k)
        t[k] = static_cast<std::uint8_t>(value >> (8 * k));
    for (std::size_t k = 0; k < f.size(); ++k)
        f[k] = FieldByte(fields.Fleet[k]);
}

namespace {

// Written out here on purpose, apart from savedata's own presets: the edit helpers compare the
// two, so a change on one side only fails the check.
constexpr std::array<int, 4> WarlordPreset = {10, 60, 60, 60};
constexpr std::array<int, 7> StrongholdPreset = {60, 60, 60, 60, 80, 13, 80};

std::array<int, 4> WarlordShown(const ModelImage &model, std::size_t i)
{
    return {model.Warlord(i, 15), model.Warlord(i, 19), model.Warlord(i, 20), model.Warlord(i, 21)};
}

// The dialog shows strength, garrison and food from their second copies.
std::array<int, 7> StrongholdShown(const ModelImage &model, std::size_t i)
{
    return {model.Stronghold(i, 170), model.Stronghold(i, 171), model.Stronghold(i, 165),
            model.Stronghold(i, 172), model.Stronghold(i, 167), model.Stronghold(i, 168),
            model.Stronghold(i, 169)};
}

// Cuts the seven values an edit carries down to the leading N a smaller dialog uses; N may not
// exceed 7.
template <std::size_t N>
std::array<int, N> First(const std::array<int, 7> &values)
{
    std::array<int, N> fields{};
    std::copy_n(values.begin(), N, fields.begin());
    return fields;
}

void EditWarlord(SaveImage &image, ModelImage &model, const Edit &edit)
{
    // Wraps any index onto a real record, so 102 means record 0 and no input is wasted.
    const std::size_t i = edit.index % 102;
    // Compared before the edit, so damage left by an earlier step shows up even when this edit is
    // cancelled.
    FUZZ_CHECK(savedata::ReadBusyoFields(image, i) == WarlordShown(model, i));
    switch (edit.kind) {
    case EditKind::WarlordOk:
        savedata::ApplyBusyoFields(image, i, First<4>(edit.values));
        model.SetWarlord(i, First<4>(edit.values));
        break;
    case EditKind::WarlordPresetOk:
        FUZZ_CHECK(savedata::BusyoPreset == WarlordPreset);
        savedata::ApplyBusyoFields(image, i, savedata::BusyoPreset);
        model.SetWarlord(i, WarlordPreset);
        break;
    default:
        break; // cancelled
    }
}

void EditStronghold(SaveImage &image, ModelImage &model, const Edit &edit)
{
    const std::size_t i = edit.index % 62;
    const savedata::KyotenFields opened = savedata::ReadKyotenFields(image, i);
    FUZZ_CHECK(opened == StrongholdShown(model, i));
    switch (edit.kind) {
    case EditKind::StrongholdOk:
        savedata::ApplyKyotenFields(image, i, edit.values);
        model.SetStronghold(i, edit.values);
        break;
    case EditKind::StrongholdPresetOk:
        FUZZ_CHECK(savedata::KyotenPreset == StrongholdPreset);
        savedata::ApplyKyotenFields(image, i, savedata::KyotenPreset);
        model.SetStronghold(i, StrongholdPreset);
        break;
    // Pressing OK without a change can still alter the record: the shown values come from the
    // second copies and are written to both. With 50 at offset 163 and 70 at 170, both end up as
    // 70.
    case EditKind::StrongholdUnchangedOk:
        savedata::ApplyKyotenFields(image, i, opened);
        model.SetStronghold(i, StrongholdShown(model, i));
        break;
    default:
        break; // cancelled
    }
}

} // namespace

// Warlord and stronghold edits change image and model together, while the two treasury and fleet
// kinds change only the shown fields.
void ApplyEdit(SaveImage &image, ModelImage &model, TreasuryFleetFields &shown, const Edit &edit)
{
    switch (edit.kind) {
    case EditKind::WarlordOk:
    case EditKind::WarlordPresetOk:
    case EditKind::WarlordCancel:
        EditWarlord(image, model, edit);
        break;
    case EditKind::StrongholdOk:
    case EditKind::StrongholdPresetOk:
    case EditKind::StrongholdUnchangedOk:
    case EditKind::StrongholdCancel:
        EditStronghold(image, model, edit);
        break;
    case EditKind::TreasuryFleetFields:
        // Any int, even one no spin field would hold; the image changes only at the save.
        shown.Treasury = edit.values[0];
        // The first value is the treasury, so the fleet is filled from the second one on.
        std::copy_n(edit.values.begin() + 1, shown.Fleet.size(), shown.Fleet.begin());
        break;
    case EditKind::TreasuryFleetPreset:
        FUZZ_CHECK((savedata::TreasuryFleetPreset ==
                    TreasuryFleetFields{900000, {20, 20, 20, 20, 20, 20}}));
        shown = savedata::TreasuryFleetPreset;
        break;
    }
}

namespace {

// The name as decoded from a copy of its field alone, so reading past it shows.
std::string NameOfField(const std::uint8_t *field, std::size_t width)
{
    const std::vector<std::uint8_t> alone(field, field + width);
    return savedata::DecodeName(alone);
}

void CheckName(const std::string &name, const std::uint8_t *field, std::size_t width)
{
    FUZZ_CHECK(IsNulFreeUtf8(name));
    // One byte of a CP932 name gives at most three bytes of UTF-8, as half-width katakana do, so a
    // 14-byte field can yield no more than 42.
    FUZZ_CHECK(name.size() <= 3 * width);
    FUZZ_CHECK(name == NameOfField(field, width));
}

// Cells are compared as text, so a stored 60 with unit 100 must read "6000".
std::string Scaled(std::uint8_t value, int unit)
{
    return std::to_string(value * unit);
}

std::size_t CheckWarlordRows(const SaveImage &image, const ModelImage &model, int code)
{
    const auto rows = savedata::BusyoList(image, static_cast<savedata::FactionCode>(code));
    // Starts below every index so that record 0 passes; after that each index must be larger than
    // the last, which rules out duplicates within one list.
    long previous = -1;
    for (const auto &row : rows) {
        FUZZ_CHECK(row.size() == 6);
        const auto index = savedata::ParseRecordIndex(row[0], 102);
        FUZZ_CHECK(index.has_value() && static_cast<long>(*index) > previous);
        const std::size_t i = *index;
        previous = static_cast<long>(i);
        // A record may be listed only under the code its own byte 14 holds. CheckRosters relies on
        // this when it adds up the counts.
        FUZZ_CHECK(model.Warlord(i, 14) == code);
        // Records are 22 bytes apart and begin with the 14-byte name, which ends just before the
        // code byte.
        CheckName(row[1], &model.a[22 * i], 14);
        FUZZ_CHECK(row[1] == savedata::BusyoName(image, i));
        FUZZ_CHECK(row[2] == Scaled(model.Warlord(i, 15), 1));
        FUZZ_CHECK(row[3] == Scaled(model.Warlord(i, 19), 100));
        FUZZ_CHECK(row[4] == Scaled(model.Warlord(i, 20), 100));
        FUZZ_CHECK(row[5] == Scaled(model.Warlord(i, 21), 10));
    }
    return rows.size();
}

// Works like CheckWarlordRows with 178-byte records, an 8-byte name and the code at offset 161.
// The values are expected from the first copies, at 163, 164 and 166, whereas the dialog shows the
// second ones, so the two may differ until an OK makes them equal.
std::size_t CheckStrongholdRows(const SaveImage &image, const ModelImage &model, int code)
{
    const auto rows = savedata::KyotenList(image, static_cast<savedata::FactionCode>(code));
    long previous = -1;
    for (const auto &row : rows) {
        FUZZ_CHECK(row.size() == 9);
        const auto index = savedata::ParseRecordIndex(row[0], 62);
        FUZZ_CHECK(index.has_value() && static_cast<long>(*index) > previous);
        const std::size_t i = *index;
        previous = static_cast<long>(i);
        FUZZ_CHECK(model.Stronghold(i, 161) == code);
        CheckName(row[1], &model.b[178 * i], 8);
        FUZZ_CHECK(row[1] == savedata::KyotenName(image, i));
        static constexpr std::array<std::pair<std::size_t, int>, 7> Values = {{
            {163, 1},
            {164, 100},
            {165, 100},
            {166, 1},
            {167, 1},
            {168, 1000},
            {169, 1000},
        }};
        for (std::size_t c = 0; c < Values.size(); ++c)
            FUZZ_CHECK(row[2 + c] ==
                       Scaled(model.Stronghold(i, Values[c].first), Values[c].second));
    }
    return rows.size();
}

} // namespace

void CheckRosters(const SaveImage &image, const ModelImage &model)
{
    std::size_t warlords = 0, strongholds = 0;
    // Goes through every value a code byte can hold, named faction or not. No record can appear
    // twice in one list or under a code not its own, so totals of 102 and 62 prove that each was
    // listed exactly once.
    for (int code = 0; code <= 255; ++code) {
        warlords += CheckWarlordRows(image, model, code);
        strongholds += CheckStrongholdRows(image, model, code);
    }
    // Slots 62..83 of Block B are never listed.
    FUZZ_CHECK(warlords == 102 && strongholds == 62);
}

} // namespace fuzzing
