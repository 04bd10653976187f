#include "savedata/SaveCheck.h"

#include "savedata/Cp932.h"
#include "savedata/SaveImage.h"

#include <algorithm>
#include <array>
#include <vector>

namespace savedata {

namespace {

// One record as the check sees it: its name field and its house byte.
struct RecordLook
{
    std::span<const std::uint8_t> name;
    std::uint8_t house = 0;
};

constexpr std::size_t RecordCount = BusyoRec::Count + KyotenRec::Count;
constexpr auto LastHouse = static_cast<std::uint8_t>(FactionNames.size());

std::vector<RecordLook> Records(std::span<const std::uint8_t, BlockASize> blockA,
                                std::span<const std::uint8_t, BlockBSize> blockB)
{
    std::vector<RecordLook> records;
    records.reserve(RecordCount);
    for (std::size_t i = 0; i < BusyoRec::Count; ++i) {
        const auto record = blockA.subspan(i * BusyoRec::Size, BusyoRec::Size);
        records.push_back({record.first(BusyoRec::NameSize), record[BusyoRec::Faction]});
    }
    for (std::size_t i = 0; i < KyotenRec::Count; ++i) {
        const auto record = blockB.subspan(i * KyotenRec::Size, KyotenRec::Size);
        records.push_back({record.first(KyotenRec::NameSize), record[KyotenRec::Faction]});
    }
    return records;
}

bool InHouse(const RecordLook &record)
{
    return record.house <= LastHouse;
}

// Records in no house carry some code above 22; a save gives them one code, or a few, while
// text and noise spread over dozens. The commonest such code counts as the file's own.
std::uint8_t NoHouseCode(const std::vector<RecordLook> &records)
{
    std::array<std::size_t, 256> uses{};
    for (const RecordLook &record : records)
        if (!InHouse(record))
            ++uses[record.house];
    return static_cast<std::uint8_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());
}

// "Most" for house codes is more than half. Names are looser: the format lets a name run to
// the field's end and take the bytes after it, so many odd names still make a save; only
// when nearly all are no text, and enough to count, is it none.
bool MostCarryCodes(std::size_t codes, std::size_t of)
{
    return 2 * codes > of;
}

constexpr std::size_t FewestNamesToJudge = 16;

bool NamesLookWrong(std::size_t text, std::size_t of)
{
    return of >= FewestNamesToJudge && 4 * text < of;
}

} // namespace

SaveCheck CheckSave(std::span<const std::uint8_t, BlockASize> blockA,
                    std::span<const std::uint8_t, BlockBSize> blockB)
{
    const std::vector<RecordLook> records = Records(blockA, blockB);
    const std::uint8_t noHouse = NoHouseCode(records);
    SaveCheck check;
    check.houseCodesOf = records.size();
    for (const RecordLook &record : records) {
        if (InHouse(record) || record.house == noHouse)
            ++check.houseCodes;
        if (!InHouse(record))
            continue;
        ++check.namedRecords;
        if (IsNameText(record.name))
            ++check.textNames;
    }
    if (!MostCarryCodes(check.houseCodes, check.houseCodesOf))
        check.look = SaveLook::HouseCodes;
    else if (NamesLookWrong(check.textNames, check.namedRecords))
        check.look = SaveLook::Names;
    return check;
}

SaveCheck CheckSave(const SaveImage &image)
{
    return CheckSave(image.BlockA(), image.BlockB());
}

SaveCheck CheckSave(std::span<const std::uint8_t> file)
{
    if (file.size() < BlockBOffset + BlockBSize) {
        SaveCheck none;
        none.look = SaveLook::HouseCodes;
        return none;
    }
    return CheckSave(file.subspan(BlockAOffset).first<BlockASize>(),
                     file.subspan(BlockBOffset).first<BlockBSize>());
}

std::string DescribeSaveCheck(const std::string &fileName, const SaveCheck &check)
{
    const std::string file = "「" + fileName + "」";
    switch (check.look) {
    case SaveLook::Save:
        break;
    case SaveLook::HouseCodes:
        return file + "では、武将と拠点 " + std::to_string(check.houseCodesOf) +
               " 件のうち、勢力の番号を持つのが " + std::to_string(check.houseCodes) +
               " 件だけです。";
    case SaveLook::Names:
        return file + "では、勢力に属する武将と拠点 " + std::to_string(check.namedRecords) +
               " 件のうち、名前が文字として読めるのが " + std::to_string(check.textNames) +
               " 件だけです。";
    }
    return {};
}

} // namespace savedata
