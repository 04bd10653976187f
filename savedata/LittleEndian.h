#pragma once
// Numbers as the game and the editor's own files store them: least significant byte first.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace savedata {

// Reads sizeof(T) bytes from the start of bytes, which must hold them.
template <std::unsigned_integral T>
constexpr T ReadLittleEndian(std::span<const std::uint8_t> bytes)
{
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value = static_cast<T>(value | static_cast<T>(static_cast<T>(bytes[i]) << (8 * i)));
    return value;
}

// Writes sizeof(T) bytes over the start of bytes, which must hold them.
template <std::unsigned_integral T>
constexpr void WriteLittleEndian(std::span<std::uint8_t> bytes, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::unsigned_integral T>
void AppendLittleEndian(std::vector<std::uint8_t> &out, T value)
{
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

constexpr std::uint16_t ReadLE16(std::span<const std::uint8_t> bytes)
{
    return ReadLittleEndian<std::uint16_t>(bytes);
}
constexpr std::uint32_t ReadLE32(std::span<const std::uint8_t> bytes)
{
    return ReadLittleEndian<std::uint32_t>(bytes);
}
constexpr std::uint64_t ReadLE64(std::span<const std::uint8_t> bytes)
{
    return ReadLittleEndian<std::uint64_t>(bytes);
}
constexpr void WriteLE16(std::span<std::uint8_t> bytes, std::uint16_t value)
{
    WriteLittleEndian(bytes, value);
}
constexpr void WriteLE32(std::span<std::uint8_t> bytes, std::uint32_t value)
{
    WriteLittleEndian(bytes, value);
}
constexpr void WriteLE64(std::span<std::uint8_t> bytes, std::uint64_t value)
{
    WriteLittleEndian(bytes, value);
}

} // namespace savedata
