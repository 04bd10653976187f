#include "StandardSave.h"

namespace testing_support {

namespace {

// Unlike SaveBuilder::Warlord, an empty name here is all NULs.
void PutWarlord(SaveBuilder &save, std::size_t index, std::string_view name, std::uint8_t house,
                const std::array<std::uint8_t, 4> &values)
{
    save.Warlord(index, house).WarlordValues(index, values);
    save.Name(WarlordAt(index), WarlordNameWidth, Cp932(name));
}

void PutStronghold(SaveBuilder &save, std::size_t index, std::string_view name, std::uint8_t house,
                   const std::array<std::uint8_t, 7> &values,
                   const std::array<std::uint8_t, 3> &copies)
{
    save.Stronghold(index, house).StrongholdValues(index, values, copies);
    save.Name(StrongholdAt(index), StrongholdNameWidth, Cp932(name));
}

} // namespace

SaveBuilder StandardSave()
{
    SaveBuilder save(7, 20480);
    PutWarlord(save, 0, "髙山一郎", 7, {80, 50, 20, 5});
    PutWarlord(save, 1, "仮名次郎", 8, {30, 10, 0, 1});
    PutWarlord(save, 3, "ながいなまえだ", 7, {255, 255, 255, 255}); // 14 bytes
    PutWarlord(save, 5, "", 7, {1, 2, 3, 4});
    PutWarlord(save, 7, "無所属甲", 0, {9, 9, 9, 9});
    PutWarlord(save, 9, "範囲外", 23, {9, 9, 9, 9});
    PutWarlord(save, 101, "最後尾", 7, {11, 12, 13, 14});
    save.Name(WarlordAt(5), WarlordNameWidth, {0, 0x8C, 0xF5, 'j', 'u', 'n', 'k', 0}); // NUL first
    PutStronghold(save, 0, "霧ヶ谷城", 7, {40, 30, 20, 50, 60, 255, 70},
                  {41, 31, 51}); // 8 bytes; second copies differ
    PutStronghold(save, 2, "砂丘砦", 7, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4});
    PutStronghold(save, 4, "湖畔城", 8, {9, 9, 9, 9, 9, 9, 9}, {9, 9, 9});
    PutStronghold(save, 61, "端の城", 7, {8, 8, 8, 8, 8, 8, 8}, {8, 8, 8});
    save.Stronghold(62, 7); // slots from 62 on are no strongholds
    save.Treasury(123456).Fleet({1, 2, 3, 4, 5, 6});
    return save;
}

} // namespace testing_support
