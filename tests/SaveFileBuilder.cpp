/*
 * Gives the tests synthetic saves, a temporary folder to keep them in, and ways to load and
 * compare bytes. The builder first fills its whole buffer from a seed, then the chained setters
 * overwrite single fields, so where two overlap the later call wins. Setters never grow the
 * buffer: the size given at construction must cover the fields a test sets. Random filling makes
 * stray writes show up when DiffOffsets compares a file before and after.
 */
#include "SaveFileBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

SaveFileBuilder::SaveFileBuilder(std::uint32_t seed, std::size_t size) : bytes_(size)
{
    // A fixed seed repeats the same bytes from run to run with the same standard library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::generate(bytes_.begin(), bytes_.end(),
                  [&] { return static_cast<std::uint8_t>(byte(random)); });
    // Random faction bytes would scatter records over the houses; park them all out of range.
    for (std::size_t i = 0; i < 102 && WarlordBase + WarlordSize * i + 14 < size; ++i)
        bytes_[WarlordBase + WarlordSize * i + 14] = 200;
    // The size condition stops at the first record whose faction byte would lie past the end, so a
    // deliberately short file can be built too.
    for (std::size_t i = 0; i < 84 && StrongholdBase + StrongholdSize * i + 161 < size; ++i)
        bytes_[StrongholdBase + StrongholdSize * i + 161] = 200;
}

SaveFileBuilder &SaveFileBuilder::Warlord(std::size_t index, std::uint8_t faction,
                                          const Bytes &name)
{
    const std::size_t at = WarlordBase + WarlordSize * index;
    bytes_[at + 14] = faction;
    // An empty name leaves the random name bytes in place; it does not blank them.
    return name.empty() ? *this : Name(at, 14, name);
}

SaveFileBuilder &SaveFileBuilder::Stronghold(std::size_t index, std::uint8_t faction,
                                             const Bytes &name)
{
    const std::size_t at = StrongholdBase + StrongholdSize * index;
    // The faction byte sits at 161 in this record, against 14 in a warlord's, and the name field
    // is 8 bytes wide.
    bytes_[at + 161] = faction;
    return name.empty() ? *this : Name(at, 8, name);
}

SaveFileBuilder &SaveFileBuilder::WarlordValues(std::size_t index,
                                                const std::array<std::uint8_t, 4> &values)
{
    const std::size_t at = WarlordBase + WarlordSize * index;
    // The values are not contiguous: bytes 16 to 18 of the record stay as they were.
    static constexpr std::array<std::size_t, 4> Offsets = {15, 19, 20, 21};
    for (std::size_t i = 0; i < Offsets.size(); ++i)
        bytes_[at + Offsets[i]] = values[i];
    return *this;
}

SaveFileBuilder &SaveFileBuilder::StrongholdValues(std::size_t index,
                                                   const std::array<std::uint8_t, 7> &values,
                                                   const std::array<std::uint8_t, 3> &copies)
{
    const std::size_t at = StrongholdBase + StrongholdSize * index;
    // Seven values fill 163 to 169 of the record, and the three copies follow directly at 170 to
    // 172.
    At(at + 163, Bytes(values.begin(), values.end()));
    return At(at + 170, Bytes(copies.begin(), copies.end()));
}

SaveFileBuilder &SaveFileBuilder::Name(std::size_t offset, std::size_t width, const Bytes &name)
{
    // Short names are padded with zeros and long ones cut: 3 bytes in a width of 8 are followed by
    // 5 zeros, and no terminator is added to a full field.
    for (std::size_t i = 0; i < width; ++i)
        bytes_[offset + i] = i < name.size() ? name[i] : 0;
    return *this;
}

SaveFileBuilder &SaveFileBuilder::At(std::size_t offset, const Bytes &bytes)
{
    // Copies over existing bytes without resizing, so offset plus length must stay within the
    // buffer.
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
}

SaveFileBuilder &SaveFileBuilder::Treasury(std::int32_t value)
{
    // Going through unsigned keeps the bit pattern of negative values for the shifts: -12 becomes
    // 0xFFFFFFF4 and is stored as F4 FF FF FF.
    const auto raw = static_cast<std::uint32_t>(value);
    return At(TreasuryAt,
              {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
               static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)});
}

SaveFileBuilder &SaveFileBuilder::Fleet(const std::array<std::uint8_t, 6> &ships)
{
    return At(FleetAt, Bytes(ships.begin(), ships.end()));
}

ScratchDir::ScratchDir()
{
    // mkdtemp replaces the six X in place, hence a writable string, and creates a new folder, so
    // tests running side by side don't share one.
    std::string pattern = (std::filesystem::temp_directory_path() / "zomar-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDir::Write(const std::string &name, const Bytes &bytes) const
{
    auto file = path_ / name;
    // Truncating means a second Write under the same name replaces the file completely.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

Bytes ReadFile(const std::filesystem::path &path)
{
    // A file that can't be opened yields empty Bytes, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FillImage(savedata::SaveImage &image, const Bytes &file)
{
    // Blocks A and B are adjacent in the file, covering 0 to 2243 and 2244 to 17195. The file must
    // hold all four stretches, as nothing here checks its length.
    std::copy_n(file.begin(), 2244, image.BlockA().begin());
    std::copy_n(file.begin() + 2244, 14952, image.BlockB().begin());
    std::copy_n(file.begin() + TreasuryAt, 4, image.Treasury().begin());
    std::copy_n(file.begin() + FleetAt, 6, image.Fleet().begin());
}

Bytes WorkAreas(const savedata::SaveImage &image)
{
    // 17206 bytes in the order A, B, treasury, fleet, so that one comparison covers all the work
    // areas. Each copy returns where the next one starts.
    Bytes all(2244 + 14952 + 4 + 6);
    auto out = std::copy(image.BlockA().begin(), image.BlockA().end(), all.begin());
    out = std::copy(image.BlockB().begin(), image.BlockB().end(), out);
    out = std::copy(image.Treasury().begin(), image.Treasury().end(), out);
    std::copy(image.Fleet().begin(), image.Fleet().end(), out);
    return all;
}

std::vector<std::size_t> DiffOffsets(const Bytes &before, const Bytes &after)
{
    std::vector<std::size_t> offsets;
    // Only the common length is compared. Files of 10 and 12 bytes with equal beginnings give no
    // offsets, so a test that cares about size must check it separately.
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

} // namespace testing_support
