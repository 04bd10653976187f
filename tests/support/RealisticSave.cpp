#include "tests/support/RealisticSave.h"

#include "tests/support/SaveBuilder.h"
#include "tests/support/SaveLayout.h"

#include <algorithm>
#include <array>
#include <random>

namespace testing_support {

namespace {

// Lead bytes 0x89..0x97 are whole rows of level-1 kanji; any trail byte of the row is valid.
void PutKanjiName(std::uint8_t *field, std::size_t fieldSize, std::size_t chars, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> lead(0x89, 0x97);
    std::uniform_int_distribution<int> trail(0x40, 0xFB);
    std::fill(field, field + fieldSize, std::uint8_t{0});
    for (std::size_t c = 0; c < chars && 2 * c + 2 <= fieldSize; ++c) {
        int t = trail(rng);
        if (t == 0x7F)
            t = 0x80;
        field[2 * c] = static_cast<std::uint8_t>(lead(rng));
        field[2 * c + 1] = static_cast<std::uint8_t>(t);
    }
}

// Draws houses so that 織田家 is the biggest, a few records belong to nobody (0) and some
// slots carry codes no roster lists.
std::uint8_t DrawHouse(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> roll(0, 99);
    const int r = roll(rng);
    if (r < 18)
        return OdaHouse;
    if (r < 22)
        return 0;
    if (r < 24)
        return 0xFF;
    std::uniform_int_distribution<int> other(1, HouseCount);
    return static_cast<std::uint8_t>(other(rng));
}

} // namespace

Bytes RealisticSave(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes save = RandomBytes(RealisticSaveSize, rng);

    std::uniform_int_distribution<std::size_t> busyoChars(2, 7); // 7 kanji fill all 14 bytes
    for (std::size_t i = 0; i < BusyoCount; ++i) {
        std::uint8_t *rec = save.data() + BusyoAt(i);
        PutKanjiName(rec, BusyoNameWidth, busyoChars(rng), rng);
        rec[BusyoHouse] = DrawHouse(rng);
    }
    std::uniform_int_distribution<std::size_t> kyotenChars(1, 4); // 4 kanji fill all 8 bytes
    for (std::size_t i = 0; i < KyotenCount; ++i) {
        std::uint8_t *rec = save.data() + KyotenAt(i);
        PutKanjiName(rec, KyotenNameWidth, kyotenChars(rng), rng);
        rec[KyotenHouse] = DrawHouse(rng);
    }
    // A plausible, positive treasury.
    const Bytes treasury = TreasuryBytes(123456);
    std::copy(treasury.begin(), treasury.end(), save.begin() + TreasuryAt);
    return save;
}

std::vector<std::uint8_t> HousesBySize(const Bytes &save)
{
    std::array<int, 256> members{};
    for (std::size_t i = 0; i < BusyoCount; ++i)
        ++members[save[BusyoAt(i) + BusyoHouse]];
    for (std::size_t i = 0; i < KyotenCount; ++i)
        ++members[save[KyotenAt(i) + KyotenHouse]];
    std::vector<std::uint8_t> houses;
    for (int code = 1; code <= HouseCount; ++code)
        houses.push_back(static_cast<std::uint8_t>(code));
    std::stable_sort(houses.begin(), houses.end(),
                     [&](auto a, auto b) { return members[a] > members[b]; });
    return houses;
}

std::uint8_t LargestHouse(const Bytes &save)
{
    return HousesBySize(save).front();
}

} // namespace testing_support
