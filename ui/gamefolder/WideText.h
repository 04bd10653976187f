#pragma once
// Registry names and data are UTF-16 inside Wine; these helpers move text between that and the
// UTF-8 the rest of the editor uses, and compare names the way the registry does.

#include <cstddef>
#include <string>
#include <string_view>

namespace gamefolder {

inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

// Decodes the UTF-8 sequence at text[pos] and moves pos past it. A malformed sequence gives
// U+FFFD and pos moves past its longest valid-looking start (at least one byte).
char32_t DecodeUtf8(std::string_view text, std::size_t &pos);

bool IsValidUtf8(std::string_view text);

void AppendUtf16(std::u16string &out, char32_t codePoint);

std::u16string Utf8ToUtf16(std::string_view text);

// Surrogate pairs become one character; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Simple case folding: ASCII, Latin-1, Greek, Cyrillic and full-width Latin letters.
char16_t FoldCase(char16_t unit);

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

} // namespace gamefolder
