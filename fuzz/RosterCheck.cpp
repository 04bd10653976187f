/*
 * Compares the rows the save library builds for a faction code with the bytes of an independent
 * model of the same save. The two row checks, one per record kind, take the record index from the
 * first column and use it to find the bytes the other columns must match. They return their row
 * count, which CheckRosters compares with a direct count over the model. Image and model must
 * describe the same state when this runs.
 */
#include "fuzz/RosterCheck.h"

#include "fuzz/FuzzSupport.h"

#include "savedata/Cp932.h"
#include "savedata/Roster.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace fuzzing {

using savedata::SaveImage;
using namespace save_model;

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
    // One byte can grow to three in UTF-8: half-width katakana 0xB1 becomes EF BD B1. A two-byte
    // character needs no more than that, so three times the width is the ceiling.
    FUZZ_CHECK(name.size() <= 3 * width);
    FUZZ_CHECK(name == NameOfField(field, width));
}

std::string Scaled(std::uint8_t value, int unit)
{
    // The byte is promoted to int before the multiplication, so 255 in units of 1000 gives 255000
    // instead of wrapping.
    return std::to_string(value * unit);
}

std::size_t CheckBusyoRows(const SaveImage &image, const WorkAreas &model, int code)
{
    const auto rows = savedata::BusyoRows(image, static_cast<savedata::FactionCode>(code));
    // Starts below record 0 so that a first row with index 0 passes the strict comparison, which
    // rejects repeated and misordered rows alike.
    long previous = -1;
    for (const auto &row : rows) {
        FUZZ_CHECK(row.size() == 6);
        const auto index = savedata::ParseRecordIndex(row[0], BusyoCount);
        FUZZ_CHECK(index.has_value() && static_cast<long>(*index) > previous);
        const std::size_t i = *index;
        previous = static_cast<long>(i);
        FUZZ_CHECK(model.Busyo(i, BusyoHouse) == code);
        CheckName(row[1], &model.a[BusyoSize * i], BusyoNameWidth);
        // The edit window's title decodes the same field; one row shows that they agree.
        if (&row == &rows.front())
            FUZZ_CHECK(row[1] == savedata::BusyoName(image, i));
        FUZZ_CHECK(row[2] == Scaled(model.Busyo(i, 15), 1));
        FUZZ_CHECK(row[3] == Scaled(model.Busyo(i, 19), 100));
        FUZZ_CHECK(row[4] == Scaled(model.Busyo(i, 20), 100));
        FUZZ_CHECK(row[5] == Scaled(model.Busyo(i, 21), 10));
    }
    return rows.size();
}

std::size_t CheckKyotenRows(const SaveImage &image, const WorkAreas &model, int code)
{
    const auto rows = savedata::KyotenRows(image, static_cast<savedata::FactionCode>(code));
    long previous = -1;
    for (const auto &row : rows) {
        FUZZ_CHECK(row.size() == 9);
        const auto index = savedata::ParseRecordIndex(row[0], KyotenCount);
        FUZZ_CHECK(index.has_value() && static_cast<long>(*index) > previous);
        const std::size_t i = *index;
        previous = static_cast<long>(i);
        FUZZ_CHECK(model.Kyoten(i, KyotenHouse) == code);
        CheckName(row[1], &model.b[KyotenSize * i], KyotenNameWidth);
        if (&row == &rows.front())
            FUZZ_CHECK(row[1] == savedata::KyotenName(image, i));
        // Byte offset within the record and the unit it is shown in, in the order of the columns
        // from row[2] on. A byte of 7 at offset 168 must appear as 7000 in row[7].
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
            FUZZ_CHECK(row[2 + c] == Scaled(model.Kyoten(i, Values[c].first), Values[c].second));
    }
    return rows.size();
}

std::size_t CountOf(const WorkAreas &model, int code, std::size_t count, bool busyoList)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int house = busyoList ? model.Busyo(i, BusyoHouse) : model.Kyoten(i, KyotenHouse);
        n += house == code ? 1 : 0;
    }
    return n;
}

} // namespace

void CheckRosters(const SaveImage &image, const WorkAreas &model, std::span<const int> codes)
{
    // Each roster lists exactly the records of its code, each once: over all 256 codes that
    // is every record once; a few codes per input find the same faults far faster.
    for (const int code : codes) {
        // Rising indices rule out repeats and the house check rules out foreign records, so an
        // equal count proves that no record is missing.
        FUZZ_CHECK(CheckBusyoRows(image, model, code) == CountOf(model, code, BusyoCount, true));
        FUZZ_CHECK(CheckKyotenRows(image, model, code) == CountOf(model, code, KyotenCount, false));
    }
}

} // namespace fuzzing
