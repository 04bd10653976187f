/*
 * Assembles one fixed save in memory, one record at a time, and returns it by value for a test to
 * alter or write out. The fixed seed keeps the filler around the placed records repeatable. Both
 * helpers set house and values through SaveBuilder, then write the name on their own.
 */
#include "tests/support/StandardSave.h"

namespace testing_support {

namespace {

// Unlike SaveBuilder::Warlord, an empty name here is all NULs.
void PutBusyo(SaveBuilder &save, std::size_t index, std::string_view name, std::uint8_t house,
              const std::array<std::uint8_t, 4> &values)
{
    // Busyo gets no name and so leaves filler there; the Name call below overwrites the whole
    // field, even for an empty name.
    save.Busyo(index, house).BusyoValues(index, values);
    save.Name(BusyoAt(index), BusyoNameWidth, Cp932(name));
}

void PutKyoten(SaveBuilder &save, std::size_t index, std::string_view name, std::uint8_t house,
               const std::array<std::uint8_t, 7> &values, const std::array<std::uint8_t, 3> &copies)
{
    save.Kyoten(index, house).KyotenValues(index, values, copies);
    save.Name(KyotenAt(index), KyotenNameWidth, Cp932(name));
}

} // namespace

SaveBuilder StandardSave()
{
    SaveBuilder save(7, 20480);
    PutBusyo(save, 0, "髙山一郎", 7, {80, 50, 20, 5});
    PutBusyo(save, 1, "仮名次郎", 8, {30, 10, 0, 1});
    PutBusyo(save, 3, "ながいなまえだ", 7, {255, 255, 255, 255}); // 14 bytes
    PutBusyo(save, 5, "", 7, {1, 2, 3, 4});
    PutBusyo(save, 7, "無所属甲", 0, {9, 9, 9, 9});
    // One above HouseCount, which is 22.
    PutBusyo(save, 9, "範囲外", 23, {9, 9, 9, 9});
    PutBusyo(save, 101, "最後尾", 7, {11, 12, 13, 14});
    // Must follow the PutBusyo for record 5, whose name step would wipe these bytes.
    save.Name(BusyoAt(5), BusyoNameWidth, {0, 0x8C, 0xF5, 'j', 'u', 'n', 'k', 0}); // NUL first
    PutKyoten(save, 0, "霧ヶ谷城", 7, {40, 30, 20, 50, 60, 255, 70},
              {41, 31, 51}); // 8 bytes; second copies differ
    // The copies match here: food is the fourth value, hence 1, 2, 4.
    PutKyoten(save, 2, "砂丘砦", 7, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4});
    PutKyoten(save, 4, "湖畔城", 8, {9, 9, 9, 9, 9, 9, 9}, {9, 9, 9});
    PutKyoten(save, 61, "端の城", 7, {8, 8, 8, 8, 8, 8, 8}, {8, 8, 8});
    save.Kyoten(62, 7); // slots from 62 on are no strongholds
    save.Treasury(123456).Fleet({1, 2, 3, 4, 5, 6});
    return save;
}

} // namespace testing_support
