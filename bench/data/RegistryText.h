#pragma once
// Text of a Wine registry file, written the way the wineserver writes it: UTF-16 code units
// escaped to ASCII, one value per line, long hex data folded with a trailing backslash.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench::reg {

// Escapes a key name (brackets escaped, quotes kept) or a value name or text (quotes escaped).
std::string EscapeKeyName(std::u16string_view name);
std::string EscapeText(std::u16string_view text);

// One "name"=data line; an empty name gives the default value "@".
std::string Sz(std::u16string_view name, std::u16string_view text);
std::string ExpandSz(std::u16string_view name, std::u16string_view text);
std::string MultiSz(std::u16string_view name, const std::vector<std::u16string> &texts);
std::string Dword(std::u16string_view name, std::uint32_t value);
std::string Binary(std::u16string_view name, const std::vector<std::uint8_t> &bytes);
std::string Hex(std::u16string_view name, unsigned type, const std::vector<std::uint8_t> &bytes);

// "[a\\b\\c] <seconds>" and "#time=<FILETIME hex>" for a key written at unixSeconds.
std::string KeyHeader(const std::vector<std::u16string> &path, std::int64_t unixSeconds,
                      std::uint32_t subSecond);

std::u16string Ascii(std::string_view text);
std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text); // UTF-16LE, no NUL

} // namespace bench::reg
