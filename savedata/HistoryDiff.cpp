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

std::string HouseText(std::uint8_t code)
{
    if (code >= 1 && code <= FactionNames.size())
        return std::string(FactionNames[code - 1]);
    return std::to_string(code);
}

class Comparison
{
public:
    Comparison(std::span<const std::uint8_t> version, std::span<const std::uint8_t> now)
        : version_(version), now_(now), common_(std::min(version.size(), now.size())),
          listed_(common_, false)
    {}

    // The house, then the fields; a field kept twice by the copy its dialog shows.
    void Records(RecordKind kind, std::size_t base, std::size_t count, std::size_t houseByte,
                 std::size_t nameSize, std::string_view kindName, std::size_t &changedRecords)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t record = base + i * RecordSize(kind);
            const auto name = [&] { return RecordName(record, nameSize, kindName, i); };
            bool changed = ByteLine(record + houseByte, name, HouseLabel, HouseText);
            for (const Field &field : FieldsOf(kind))
                changed = ByteLine(record + field.ShownOffset(), name, field.diffLabel,
                                   [](std::uint8_t value) { return std::to_string(value); }) ||
                          changed;
            changedRecords += changed ? 1 : 0;
        }
    }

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
        if (!Mark(TreasuryOffset, TreasurySize))
            return false;
        const std::int32_t before = Int32At(version_), after = Int32At(now_);
        if (before == after)
            return false;
        Line(std::string(TreasuryField.diffLabel), std::to_string(before), std::to_string(after));
        return true;
    }

    std::uint64_t OtherBytes() const
    {
        std::uint64_t count = 0;
        for (std::size_t at = 0; at < common_; ++at)
            count += (!listed_[at] && version_[at] != now_[at]) ? 1 : 0;
        return count;
    }

    std::vector<std::string> TakeLines() { return std::move(lines_); }

private:
    // One line for a changed byte; true when it changed.
    template <typename Name, typename Text>
    bool ByteLine(std::size_t at, const Name &name, std::string_view label, const Text &text)
    {
        if (!Mark(at, 1) || version_[at] == now_[at])
            return false;
        Line(name() + std::string(Gap) + std::string(label), text(version_[at]), text(now_[at]));
        return true;
    }

    // Marks a field as listed; false when either file ends before it.
    bool Mark(std::size_t at, std::size_t width)
    {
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
        const auto source = record + nameSize <= now_.size() ? now_ : version_;
        std::string name = DecodeName(source.subspan(record, nameSize));
        if (name.empty())
            name = std::string(kind) + " " + std::to_string(index);
        return name;
    }

    static std::int32_t Int32At(std::span<const std::uint8_t> file)
    {
        return static_cast<std::int32_t>(ReadLE32(file.subspan(TreasuryOffset, TreasurySize)));
    }

    std::span<const std::uint8_t> version_, now_;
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
    return difference.versionSize != difference.nowSize;
}

} // namespace

VersionDifference CompareVersions(std::span<const std::uint8_t> version, std::uint64_t versionSize,
                                  std::span<const std::uint8_t> now, std::uint64_t nowSize)
{
    VersionDifference difference;
    difference.versionSize = versionSize;
    difference.nowSize = nowSize;
    Comparison comparison(version, now);
    comparison.Records(RecordKind::Warlord, BlockAOffset, BusyoRec::Count, BusyoRec::Faction,
                       BusyoRec::NameSize, "武将", difference.warlords);
    comparison.Records(RecordKind::Stronghold, BlockBOffset, KyotenRec::Count, KyotenRec::Faction,
                       KyotenRec::NameSize, "拠点", difference.strongholds);
    difference.treasury = comparison.Treasury();
    difference.fleet = comparison.Fleet();
    difference.otherBytes = comparison.OtherBytes();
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
    if (SizeDiffers(difference))
        lines.push_back("サイズ " + std::to_string(difference.versionSize) + std::string(Arrow) +
                        std::to_string(difference.nowSize) + " バイト");
    return lines;
}

} // namespace savedata
