#pragma once
// Text of a Wine registry file, written the way the wineserver writes it: UTF-16 code units
// escaped to ASCII, one value per line, long hex data folded with a trailing backslash. The one
// writer of the format on the test side: tests, bench, fuzz seeds and `make demo`.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support::reg {

inline constexpr std::string_view Win64 = "#arch=win64";
inline constexpr std::string_view Win32 = "#arch=win32";

// A registry file's first lines: the format's version, the key its keys are relative to (as
// written; "Machine" for system.reg) and the options of the whole file, such as Win64 (empty
// for none). Each key block follows after a blank line.
std::string FileHeader(std::string_view options = Win64, std::string_view root = "Machine");
// A whole system.reg: the header, a blank line, then the key blocks as given.
std::string MachineFile(std::string_view keys, std::string_view options = Win64);

// The App Paths key of the game's program, and its default value and "Path" as the installer
// writes them for the game installed in `folder` (a Windows path).
std::vector<std::u16string> GameKeyPath();
std::string GameValues(std::u16string_view folder);
// system.reg of a prefix with the game installed in `folder`: the game's key alone.
std::string GameRegistry(std::u16string_view folder);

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

} // namespace testing_support::reg
