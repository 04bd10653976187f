#include "tests/support/DemoSave.h"

#include "tests/support/SaveBuilder.h"

#include <array>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testing_support {

namespace {

// The four regions end at 19368 bytes; the rest stands for the game's other state.
constexpr std::size_t DemoSaveSize = 20484;

constexpr std::array<std::string_view, 32> Surnames = {
    "青柳",   "赤沼", "石黒", "岩淵", "上条", "大槻", "片岡", "川端", "菊川", "黒沢",   "小峰",
    "坂東",   "篠原", "杉原", "高塚", "千草", "津島", "戸塚", "中森", "西條", "野々宮", "蓮沼",
    "日比野", "深津", "堀越", "真柴", "三国", "村瀬", "森永", "八代", "湯浅", "若槻"};
constexpr std::array<std::string_view, 20> Givens = {
    "一郎", "源吾", "小六", "与一", "弥平", "新八",   "勘助",   "数馬",   "主水",     "左近",
    "右京", "兵庫", "典膳", "隼人", "伊織", "内蔵助", "鉄之進", "喜平次", "庄左衛門", "清十郎"};
constexpr std::array<std::string_view, 20> Places = {"霧", "砂", "湖", "鷹", "鶴", "楓", "岩",
                                                     "星", "月", "風", "雪", "花", "柊", "椿",
                                                     "蛍", "雲", "泉", "浪", "杉", "梢"};
constexpr std::array<std::string_view, 6> Kinds = {"ヶ谷城", "丘城", "浜砦",
                                                   "原館",   "山城", "ノ城"};

// A name field's bytes; a name must fit whole.
Bytes FieldName(const std::string &text, std::size_t width)
{
    Bytes encoded = Cp932(text);
    if (encoded.size() > width)
        throw std::runtime_error("name too long for its field: " + text);
    return encoded;
}

// House of record i in save s: mostly the 22 houses in turn, a few in none (0) and a few in
// codes above 22, which the editor never lists.
std::uint8_t House(std::size_t i, std::size_t s)
{
    if (i % 17 == 16)
        return 0;
    if (i % 23 == 22)
        return 30;
    return static_cast<std::uint8_t>((i * 7 + s * 3) % HouseCount + 1);
}

class Draw
{
public:
    explicit Draw(std::uint32_t seed) : rng_(seed) {}
    std::uint8_t operator()(int low, int high)
    {
        return static_cast<std::uint8_t>(std::uniform_int_distribution<int>(low, high)(rng_));
    }

private:
    std::mt19937 rng_;
};

void PutBusyoList(SaveBuilder &save, std::size_t s, Draw &draw)
{
    for (std::size_t i = 0; i < BusyoCount; ++i) {
        const std::string name = std::string(Surnames[(i + s) % Surnames.size()]) +
                                 std::string(Givens[(i * 7 + s) % Givens.size()]);
        save.Busyo(i, House(i, s), FieldName(name, BusyoNameWidth));
        // Combat; soldiers and muskets in hundreds, cannons in tens.
        save.BusyoValues(i, {draw(20, 99), draw(1, 60), draw(0, 30), draw(0, 12)});
    }
}

void PutKyotenList(SaveBuilder &save, std::size_t s, Draw &draw)
{
    for (std::size_t i = 0; i < KyotenCount; ++i) {
        const std::string name = std::string(Places[(i + s) % Places.size()]) +
                                 std::string(Kinds[(i / Places.size() + s) % Kinds.size()]);
        save.Kyoten(i, House(i + 5, s), FieldName(name, KyotenNameWidth));
        const std::uint8_t strength = draw(10, 90), garrison = draw(5, 80), food = draw(10, 99);
        // Guns in hundreds, koku, income in thousands of kan, population in thousands.
        const std::array<std::uint8_t, 7> values = {strength,    garrison,    draw(0, 40), food,
                                                    draw(5, 99), draw(1, 30), draw(1, 90)};
        // The game's second copies: mostly equal, sometimes lagging behind.
        const std::uint8_t strength2 = i % 9 == 4 ? std::uint8_t(strength / 2) : strength;
        save.KyotenValues(i, values, {strength2, garrison, food});
    }
}

} // namespace

Bytes DemoSave(std::size_t s)
{
    SaveBuilder save(static_cast<std::uint32_t>(s * 7919), DemoSaveSize);
    Draw draw(static_cast<std::uint32_t>(s));
    PutBusyoList(save, s, draw);
    PutKyotenList(save, s, draw);
    std::array<std::uint8_t, 6> ships{};
    for (auto &ship : ships)
        ship = draw(0, 15);
    save.Fleet(ships);
    save.Treasury(static_cast<std::int32_t>((s * 104729) % 500000 + 20000));
    return save.bytes();
}

} // namespace testing_support
