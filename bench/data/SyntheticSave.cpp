/*
 * Fills a save-sized buffer with random bytes, then overwrites the names and house codes of both
 * record tables and the treasury. One generator, started from the seed, runs through the draws in
 * a fixed order, so an added or moved draw changes everything drawn after it. The ranking
 * functions only count the house bytes of a finished save and do not depend on how it was made.
 */
#include "SyntheticSave.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

namespace Busyo = savedata::BusyoRec;
namespace Kyoten = savedata::KyotenRec;

// Lead bytes 0x89..0x97 are whole rows of level-1 kanji; any trail byte of the row is valid.
void PutKanjiName(std::uint8_t *field, std::size_t fieldSize, std::size_t chars, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> lead(0x89, 0x97);
    std::uniform_int_distribution<int> trail(0x40, 0xFB);
    std::fill(field, field + fieldSize, std::uint8_t{0});
    // Writes whole two-byte characters only: a 14-byte field takes 7 at most, and a shorter name
    // keeps the zeros of the fill as padding.
    for (std::size_t c = 0; c < chars && 2 * c + 2 <= fieldSize; ++c) {
        int t = trail(rng);
        // Shift-JIS has no trail byte 0x7F, so that draw becomes 0x80.
        if (t == 0x7F)
            t = 0x80;
        field[2 * c] = static_cast<std::uint8_t>(lead(rng));
        field[2 * c + 1] = static_cast<std::uint8_t>(t);
    }
}

// Draws houses so that 織田家 is the biggest, a few records belong to nobody (0) and some
// slots carry codes no roster lists.
savedata::FactionCode DrawHouse(std::mt19937 &rng)
{
    // Of the 100 rolls, 18 give the Oda code, 4 give 0, 2 give 0xFF, and 76 are spread over codes
    // 1 to 22, about 3.5 for each.
    std::uniform_int_distribution<int> roll(0, 99);
    const int r = roll(rng);
    if (r < 18)
        return savedata::OdaFactionCode;
    if (r < 22)
        return 0;
    if (r < 24)
        return 0xFF;
    std::uniform_int_distribution<int> other(1, 22);
    return static_cast<savedata::FactionCode>(other(rng));
}

} // namespace

std::vector<std::uint8_t> MakeSyntheticSave(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> save(SyntheticSaveSize);
    // The noise has to go in first, or it would wipe out the records written below.
    std::generate(save.begin(), save.end(), [&] { return static_cast<std::uint8_t>(byte(rng)); });

    std::uniform_int_distribution<std::size_t> busyoChars(2, 7); // 7 kanji fill all 14 bytes
    for (std::size_t i = 0; i < Busyo::Count; ++i) {
        std::uint8_t *rec = save.data() + savedata::BlockAOffset + i * Busyo::Size;
        PutKanjiName(rec + Busyo::Name, Busyo::NameSize, busyoChars(rng), rng);
        rec[Busyo::Faction] = DrawHouse(rng);
    }
    std::uniform_int_distribution<std::size_t> kyotenChars(1, 4); // 4 kanji fill all 8 bytes
    for (std::size_t i = 0; i < Kyoten::Count; ++i) {
        std::uint8_t *rec = save.data() + savedata::BlockBOffset + i * Kyoten::Size;
        PutKanjiName(rec + Kyoten::Name, Kyoten::NameSize, kyotenChars(rng), rng);
        rec[Kyoten::Faction] = DrawHouse(rng);
    }
    // A plausible, positive treasury.
    const std::uint32_t treasury = 123456;
    // Low byte first: 123456 is 0x1E240, so the bytes begin 40 E2 01. The 32-bit shift allows a
    // TreasurySize of 4 at most.
    for (std::size_t b = 0; b < savedata::TreasurySize; ++b)
        save[savedata::TreasuryOffset + b] = static_cast<std::uint8_t>(treasury >> (8 * b));
    return save;
}

// Adds both record types into one tally per house byte. The array has a slot for every byte value,
// so 0 and 0xFF can be counted without a check, though only codes with a faction name are
// returned. The stable sort leaves tied houses in code order.
std::vector<savedata::FactionCode> HousesBySize(const std::vector<std::uint8_t> &save)
{
    std::array<int, 256> members{};
    for (std::size_t i = 0; i < Busyo::Count; ++i)
        ++members[save[savedata::BlockAOffset + i * Busyo::Size + Busyo::Faction]];
    for (std::size_t i = 0; i < Kyoten::Count; ++i)
        ++members[save[savedata::BlockBOffset + i * Kyoten::Size + Kyoten::Faction]];
    std::vector<savedata::FactionCode> houses;
    for (std::size_t code = 1; code <= savedata::FactionNames.size(); ++code)
        houses.push_back(static_cast<savedata::FactionCode>(code));
    std::stable_sort(houses.begin(), houses.end(),
                     [&](auto a, auto b) { return members[a] > members[b]; });
    return houses;
}

savedata::FactionCode LargestHouse(const std::vector<std::uint8_t> &save)
{
    return HousesBySize(save).front();
}

void WriteFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Also catches a failed open, since write does nothing on a stream that is already in error.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace bench
