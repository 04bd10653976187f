/*
 * Makes save files for tests and moves their regions in and out of a SaveImage. A builder starts
 * from seeded random bytes, and its chained setters overwrite chosen fields in place, so a later
 * call wins where two overlap. The free functions encode field contents, copy regions between a
 * file and an image, and list changed bytes.
 */
#include "tests/support/SaveBuilder.h"

#include <iconv.h>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace testing_support {

SaveBuilder::SaveBuilder(std::uint32_t seed, std::size_t size)
    : bytes_([&] {
          std::mt19937 random(seed);
          return RandomBytes(size, random);
      }())
{
    // Random faction bytes would scatter records over the houses; park them all out of range.
    for (std::size_t i = 0; i < BusyoCount && BusyoAt(i) + BusyoHouse < size; ++i)
        bytes_[BusyoAt(i) + BusyoHouse] = NoHouse;
    for (std::size_t i = 0; i < BlockBSlots && KyotenAt(i) + KyotenHouse < size; ++i)
        bytes_[KyotenAt(i) + KyotenHouse] = NoHouse;
}

SaveBuilder &SaveBuilder::Busyo(std::size_t index, std::uint8_t faction, const Bytes &name)
{
    bytes_[BusyoAt(index) + BusyoHouse] = faction;
    // An empty name means "leave the field alone", so the random bytes stay; it does not clear the
    // name.
    return name.empty() ? *this : Name(BusyoAt(index), BusyoNameWidth, name);
}

SaveBuilder &SaveBuilder::Kyoten(std::size_t index, std::uint8_t faction, const Bytes &name)
{
    bytes_[KyotenAt(index) + KyotenHouse] = faction;
    return name.empty() ? *this : Name(KyotenAt(index), KyotenNameWidth, name);
}

SaveBuilder &SaveBuilder::BusyoValues(std::size_t index, const std::array<std::uint8_t, 4> &values)
{
    for (std::size_t i = 0; i < BusyoValueBytes.size(); ++i)
        bytes_[BusyoAt(index) + BusyoValueBytes[i]] = values[i];
    return *this;
}

SaveBuilder &SaveBuilder::KyotenValues(std::size_t index, const std::array<std::uint8_t, 7> &values,
                                       const std::array<std::uint8_t, 3> &copies)
{
    At(KyotenAt(index) + KyotenValuesAt, Bytes(values.begin(), values.end()));
    return At(KyotenAt(index) + KyotenCopiesAt, Bytes(copies.begin(), copies.end()));
}

SaveBuilder &SaveBuilder::Name(std::size_t offset, std::size_t width, const Bytes &name)
{
    // Writes the whole field: a short name is padded with zeros, so no random bytes trail it, and
    // a long one is cut at width. A name that fills the field gets no terminator.
    for (std::size_t i = 0; i < width; ++i)
        bytes_[offset + i] = i < name.size() ? name[i] : 0;
    return *this;
}

SaveBuilder &SaveBuilder::At(std::size_t offset, const Bytes &bytes)
{
    // Nothing grows or checks the buffer: offset plus the length of bytes must stay within the
    // size given to the constructor.
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return *this;
}

SaveBuilder &SaveBuilder::Treasury(std::int32_t value)
{
    return At(TreasuryAt, TreasuryBytes(value));
}

Bytes TreasuryBytes(std::int32_t value)
{
    // Going through unsigned keeps the two's complement bits of a negative value, and the low byte
    // comes first: 123456 (0x1E240) gives 40 E2 01 00, and -1 gives four FF bytes.
    const auto raw = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(raw), static_cast<std::uint8_t>(raw >> 8),
            static_cast<std::uint8_t>(raw >> 16), static_cast<std::uint8_t>(raw >> 24)};
}

SaveBuilder &SaveBuilder::Fleet(const std::array<std::uint8_t, 6> &ships)
{
    return At(FleetAt, Bytes(ships.begin(), ships.end()));
}

Bytes Cp932(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open failed
        throw std::runtime_error("no CP932 in iconv");
    std::string in(utf8);
    Bytes out(in.size() * 2 + 4);
    char *from = in.data();
    char *to = reinterpret_cast<char *>(out.data());
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &from, &inLeft, &to, &outLeft);
    // Closed before the result is looked at, so the throw below does not leak the descriptor.
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        throw std::runtime_error("not encodable in CP932");
    // iconv lowers outLeft by what it wrote. Two kanji of three UTF-8 bytes each get a 16-byte
    // buffer, fill 4 and leave 12, so 4 bytes remain.
    out.resize(out.size() - outLeft);
    return out;
}

void FillImage(savedata::SaveImage &image, const Bytes &file)
{
    // The first block starts at offset 0 of the file. The copies are unchecked, so the file must
    // reach the end of each of the four regions.
    std::copy_n(file.begin(), BlockALength, image.BlockA().begin());
    std::copy_n(file.begin() + KyotenBase, BlockBLength, image.BlockB().begin());
    std::copy_n(file.begin() + TreasuryAt, TreasuryLength, image.Treasury().begin());
    std::copy_n(file.begin() + FleetAt, FleetLength, image.Fleet().begin());
}

Bytes WorkAreas(const savedata::SaveImage &image)
{
    Bytes all(BlockALength + BlockBLength + TreasuryLength + FleetLength);
    // Each copy returns where the next one starts, packing the regions without the gaps of the
    // file; offsets in the result are therefore not file offsets.
    auto out = std::copy(image.BlockA().begin(), image.BlockA().end(), all.begin());
    out = std::copy(image.BlockB().begin(), image.BlockB().end(), out);
    out = std::copy(image.Treasury().begin(), image.Treasury().end(), out);
    std::copy(image.Fleet().begin(), image.Fleet().end(), out);
    return all;
}

std::vector<std::size_t> DiffOffsets(const Bytes &before, const Bytes &after)
{
    std::vector<std::size_t> offsets;
    // Only the common length is compared, so bytes added or cut at the end go unreported: 1 2 3
    // against 1 9 3 4 gives just offset 1.
    for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
        if (before[i] != after[i])
            offsets.push_back(i);
    }
    return offsets;
}

} // namespace testing_support
