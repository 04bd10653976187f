/*
 * Compares the bytes of two states of a save and words the differences as text lines.
 * CompareVersions runs one Comparison over warlords, strongholds, treasury and fleet; these steps
 * mark the bytes they look at in a shared map and add a line per changed field. Differing bytes
 * still unmarked are counted afterwards, so that count depends on the steps before it. SummaryLine
 * and DifferenceLines only word the finished VersionDifference. ValueLines works apart from it and
 * lists what the earlier version holds, grouped by house.
 */
#include "savedata/HistoryDiff.h"

#include "savedata/Cp932.h"
#include "savedata/FieldTable.h"
#include "savedata/Layout.h"
#include "savedata/LittleEndian.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace savedata {

namespace {

constexpr std::string_view Gap = "　"; // between a record's name and a field's label
constexpr std::string_view Arrow = " → ";

constexpr std::string_view HouseLabel = "勢力";
constexpr const Field &TreasuryField = FieldsOf(RecordKind::Treasury)[0];

// Codes count from 1: code 1 is FactionNames[0]. Code 0 and codes past the table come out as the
// plain number, so an unexpected byte still gives a readable line and does not index outside the
// table.
std::string HouseText(std::uint8_t code)
{
    if (code >= 1 && code <= FactionNames.size())
        return std::string(FactionNames[code - 1]);
    return std::to_string(code);
}

class Comparison
{
public:
    // With 100 bytes on one side and 80 on the other, common_ is 80; what lies from offset 80 on
    // is neither compared nor marked.
    Comparison(std::span<const std::uint8_t> version, std::span<const std::uint8_t> now)
        : version_(version), now_(now), common_(std::min(version.size(), now.size())),
          listed_(common_, false)
    {}

    // The house, then the fields; a field kept twice is one field.
    void Records(RecordKind kind, std::size_t base, std::size_t count, std::size_t houseByte,
                 std::size_t nameSize, std::string_view kindName, std::size_t &changedRecords)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = base + i * RecordSize(kind);
            // Called by ByteLine only once a byte has turned out changed, so unchanged records
            // cost no name decoding.
            const auto name = [&] { return RecordName(record, nameSize, kindName, i); };
            // In the loop below, FieldLine must stand left of ||. The other way round, the fields
            // after the first changed one would be skipped: they would get no line and, left
            // unmarked, would be counted as other bytes.
            bool changed = ByteLine(record + houseByte, name, HouseLabel, HouseText);
            for (const Field &field : FieldsOf(kind))
                changed = FieldLine(record, field, name) || changed;
            // Three changed fields in one record give three lines but raise this count by one.
            changedRecords += changed ? 1 : 0;
        }
    }

    // The fleet is a single block without a name, so its lines carry the field's label alone.
    bool Fleet()
    {
        bool changed = false;
        for (const Field &field : FieldsOf(RecordKind::Fleet)) {
            const std::size_t at = FleetOffset + field.offset;
            if (!Mark(at, 1) || version_[at] == now_[at])
                continue;
            Line(std::string(field.diffLabel), std::to_string(version_[at]),
                 std::to_string(now_[at]));
            changed = true;
        }
        return changed;
    }

    bool Treasury()
    {
        // Marked and checked as a whole: if either file ends inside the treasury, there is no
        // line, and Int32At is not asked for bytes that are missing.
        if (!Mark(TreasuryOffset, TreasurySize))
            return false;
        const std::int32_t before = Int32At(version_), after = Int32At(now_);
        if (before == after)
            return false;
        Line(std::string(TreasuryField.diffLabel), std::to_string(before), std::to_string(after));
        return true;
    }

    // Meaningful only after Records, Treasury and Fleet have run, since it counts the differing
    // bytes they did not mark. If three bytes differ and one belongs to a listed field, the result
    // is 2.
    std::uint64_t OtherBytes() const
    {
        std::uint64_t count = 0;
        for (std::size_t at = 0; at < common_; ++at)
            count += (!listed_[at] && version_[at] != now_[at]) ? 1 : 0;
        return count;
    }

    // Moves the lines out, so it comes after the last step that adds one.
    std::vector<std::string> TakeLines() { return std::move(lines_); }

private:
    // One line for a changed byte; true when it changed.
    template <typename Name, typename Text>
    bool ByteLine(std::size_t at, const Name &name, std::string_view label, const Text &text)
    {
        // Mark is also the bounds check, so it must come before the two reads. It marks equal
        // bytes too, which changes nothing, as OtherBytes counts only differing ones.
        if (!Mark(at, 1) || version_[at] == now_[at])
            return false;
        Line(name() + std::string(Gap) + std::string(label), text(version_[at]), text(now_[at]));
        return true;
    }

    // A field the game keeps twice counts once, as that field: by the copy its dialog shows,
    // or by the other one where only that one changed.
    template <typename Name>
    bool FieldLine(std::size_t record, const Field &field, const Name &name)
    {
        // For a field kept twice, the other copy is marked up front because the first return below
        // may leave before reaching it. When both copies go from 50 to 60, the result is one line
        // and no other bytes.
        const std::size_t shown = record + field.ShownOffset(), other = record + field.offset;
        if (field.HasCopy())
            Mark(other, 1);
        const auto number = [](std::uint8_t value) { return std::to_string(value); };
        if (ByteLine(shown, name, field.diffLabel, number))
            return true;
        return field.HasCopy() && ByteLine(other, name, field.diffLabel, number);
    }

    // Marks a field as listed; false when either file ends before it.
    bool Mark(std::size_t at, std::size_t width)
    {
        // All or nothing: a field that only partly fits in common_ stays unmarked, and the bytes
        // of it that both files hold can still count as other bytes.
        if (at + width > common_)
            return false;
        std::fill_n(listed_.begin() + static_cast<std::ptrdiff_t>(at), width, true);
        return true;
    }

    void Line(const std::string &what, const std::string &before, const std::string &after)
    {
        lines_.push_back(what + " " + before + std::string(Arrow) + after);
    }

    // The name as the file holds it now; a record without one goes by its number.
    std::string RecordName(std::size_t record, std::size_t nameSize, std::string_view kind,
                           std::size_t index) const
    {
        // The earlier version's name is used only where the file now ends before the name does.
        const auto source = record + nameSize <= now_.size() ? now_ : version_;
        std::string name = DecodeName(source.subspan(record, nameSize));
        if (name.empty())
            name = std::string(kind) + " " + std::to_string(index);
        return name;
    }

    // Reads the stored 32 bits as signed, so FF FF FF FF shows as -1 and not as 4294967295. The
    // caller must have checked that the file reaches the end of the treasury.
    static std::int32_t Int32At(std::span<const std::uint8_t> file)
    {
        return static_cast<std::int32_t>(ReadLE32(file.subspan(TreasuryOffset, TreasurySize)));
    }

    std::span<const std::uint8_t> version_, now_;
    // Must stay declared before listed_: members are initialised in this order, and listed_ takes
    // its length from common_.
    std::size_t common_;
    std::vector<bool> listed_;
    std::vector<std::string> lines_;
};

std::string Count(std::string_view what, std::uint64_t count)
{
    return std::string(what) + " " + std::to_string(count);
}

std::string OtherBytesText(const VersionDifference &difference)
{
    return Count("その他", difference.otherBytes) + " バイト" +
           (difference.otherAtLeast ? "以上" : "");
}

bool SizeDiffers(const VersionDifference &difference)
{
    // Compares the sizes of the whole files, not of the parts that were read for comparing.
    return difference.versionSize != difference.nowSize;
}

} // namespace

VersionDifference CompareVersions(std::span<const std::uint8_t> version, std::uint64_t versionSize,
                                  std::span<const std::uint8_t> now, std::uint64_t nowSize)
{
    VersionDifference difference;
    difference.versionSize = versionSize;
    difference.nowSize = nowSize;
    // The order of the calls below is the order of the lines: warlords, strongholds, treasury,
    // fleet. OtherBytes has to follow all four.
    Comparison comparison(version, now);
    comparison.Records(RecordKind::Warlord, BlockAOffset, BusyoRec::Count, BusyoRec::Faction,
                       BusyoRec::NameSize, "武将", difference.warlords);
    comparison.Records(RecordKind::Stronghold, BlockBOffset, KyotenRec::Count, KyotenRec::Faction,
                       KyotenRec::NameSize, "拠点", difference.strongholds);
    difference.treasury = comparison.Treasury();
    difference.fleet = comparison.Fleet();
    difference.otherBytes = comparison.OtherBytes();
    // True when either side was read only in part. Then otherBytes is a lower bound, and same must
    // be false even if the parts at hand are equal.
    difference.otherAtLeast = version.size() < versionSize || now.size() < nowSize;
    difference.fields = comparison.TakeLines();
    difference.same = !difference.otherAtLeast && versionSize == nowSize &&
                      std::equal(version.begin(), version.end(), now.begin(), now.end());
    return difference;
}

std::string SummaryLine(const VersionDifference &difference)
{
    if (difference.same)
        return "同じ内容";
    std::vector<std::string> parts;
    if (difference.warlords > 0)
        parts.push_back(Count("武将", difference.warlords));
    if (difference.strongholds > 0)
        parts.push_back(Count("拠点", difference.strongholds));
    if (difference.treasury)
        parts.push_back(std::string(TreasuryField.diffLabel));
    if (difference.fleet)
        parts.push_back("軍船");
    // otherAtLeast is enough by itself: two partly read files with equal beginnings show "その他 0
    // バイト以上", so the reader learns that the rest was not compared.
    if (difference.otherBytes > 0 || difference.otherAtLeast)
        parts.push_back(OtherBytesText(difference));
    if (SizeDiffers(difference))
        parts.push_back("サイズ");
    std::string line;
    for (const std::string &part : parts)
        line += (line.empty() ? "" : " / ") + part;
    return line;
}

std::vector<std::string> DifferenceLines(const VersionDifference &difference)
{
    if (difference.same)
        return {"同じ内容"};
    std::vector<std::string> lines = difference.fields;
    if (difference.otherBytes > 0 || difference.otherAtLeast)
        lines.push_back(OtherBytesText(difference));
    // Sizes 100 and 80 give "サイズ 100 → 80 バイト", with the earlier version first as in the field
    // lines.
    if (SizeDiffers(difference))
        lines.push_back("サイズ " + std::to_string(difference.versionSize) + std::string(Arrow) +
                        std::to_string(difference.nowSize) + " バイト");
    return lines;
}

} // namespace savedata

namespace savedata {

namespace {

struct RecordKindInfo
{
    RecordKind kind;
    std::size_t base, count, nameSize, houseOffset;
    std::string_view name;
};

// Name size comes before house offset here, the reverse of the parameters of Comparison::Records.
// Both are std::size_t, so the compiler would not notice a swap.
constexpr std::array<RecordKindInfo, 2> RecordKinds = {{
    {RecordKind::Warlord, BlockAOffset, BusyoRec::Count, BusyoRec::NameSize, BusyoRec::Faction,
     "武将"},
    {RecordKind::Stronghold, BlockBOffset, KyotenRec::Count, KyotenRec::NameSize,
     KyotenRec::Faction, "拠点"},
}};

bool RecordDiffers(std::span<const std::uint8_t> version, std::span<const std::uint8_t> now,
                   std::size_t record, std::size_t size)
{
    // A record that the file now does not hold in full counts as different. The caller has already
    // made sure that version holds it.
    if (record + size > now.size())
        return true;
    return !std::equal(version.begin() + static_cast<std::ptrdiff_t>(record),
                       version.begin() + static_cast<std::ptrdiff_t>(record + size),
                       now.begin() + static_cast<std::ptrdiff_t>(record));
}

// "髙山一郎　戦闘能力 80　兵数 50　鉄砲数 20　大筒数 5", the house left to the heading.
std::string RecordValues(std::span<const std::uint8_t> version, const RecordKindInfo &kind,
                         std::size_t index)
{
    const std::size_t record = kind.base + index * RecordSize(kind.kind);
    // The control byte test below needs c >= 0: where char is signed, bytes of 0x80 and above are
    // negative, and without it the bytes of multi-byte characters would turn into spaces.
    std::string line = DecodeName(version.subspan(record, kind.nameSize));
    // A name must not break the line: control bytes show as spaces.
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c >= 0 && c < 0x20; }, ' ');
    // A record without a name goes by its kind and its index from 0, as in the comparison's lines.
    if (line.empty())
        line = std::string(kind.name) + " " + std::to_string(index);
    for (const Field &field : FieldsOf(kind.kind))
        line += std::string(Gap) + std::string(field.diffLabel) + " " +
                std::to_string(version[record + field.ShownOffset()]);
    return line;
}

} // namespace

std::vector<std::string> ValueLines(std::span<const std::uint8_t> version,
                                    std::span<const std::uint8_t> now)
{
    // The houses' records, as the rosters list them; slots of no house are not shown there.
    std::array<std::vector<std::string>, FactionNames.size() + 1> byHouse;
    for (const RecordKindInfo &kind : RecordKinds)
        for (std::size_t i = 0; i < kind.count; ++i) {
            const std::size_t size = RecordSize(kind.kind);
            const std::size_t record = kind.base + i * size;
            // The length test must come first, as RecordDiffers reads the record from version
            // unchecked. The whole record is compared, so one can be listed although its shown
            // fields are equal in both files.
            if (record + size > version.size() || !RecordDiffers(version, now, record, size))
                continue;
            // The house is the one in the earlier version; a record that has since changed sides
            // stands under its former house.
            const std::uint8_t house = version[record + kind.houseOffset];
            if (house >= 1 && house <= FactionNames.size())
                byHouse[house].push_back(RecordValues(version, kind, i));
        }
    std::vector<std::string> lines;
    // Starts at 1 because slot 0 of byHouse stays empty. Within a house, warlords come before
    // strongholds, following the order of RecordKinds.
    for (std::size_t house = 1; house < byHouse.size(); ++house) {
        if (byHouse[house].empty())
            continue;
        lines.push_back("［" + HouseText(static_cast<std::uint8_t>(house)) + "］");
        lines.insert(lines.end(), byHouse[house].begin(), byHouse[house].end());
    }
    if (lines.empty() && version.size() >= BlockBOffset + BlockBSize)
        lines.emplace_back("武将と拠点は今のファイルと同じです");
    // The treasury, and the fleet after it, are listed whether or not they differ from now,
    // provided that version reaches their end.
    if (TreasuryOffset + TreasurySize <= version.size())
        lines.push_back(std::string(TreasuryField.diffLabel) + " " +
                        std::to_string(static_cast<std::int32_t>(
                            ReadLE32(version.subspan(TreasuryOffset, TreasurySize)))));
    if (FleetOffset + FleetSize <= version.size())
        for (const Field &field : FieldsOf(RecordKind::Fleet))
            lines.push_back(std::string(field.diffLabel) + " " +
                            std::to_string(version[FleetOffset + field.offset]));
    return lines;
}

} // namespace savedata
