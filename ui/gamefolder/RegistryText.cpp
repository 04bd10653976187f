#include "RegistryText.h"

#include "WideText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace gamefolder {

namespace {

constexpr bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Reads the escape after a backslash at text[pos] and moves pos past it. \x and octal
// escapes give one UTF-16 code unit, anything else a whole character.
char32_t ReadEscape(std::string_view text, std::size_t &pos)
{
    const char kind = text[pos];
    switch (kind) {
    case 'a':
        ++pos;
        return u'\a';
    case 'b':
        ++pos;
        return u'\b';
    case 'e':
        ++pos;
        return u'\x1b';
    case 'f':
        ++pos;
        return u'\f';
    case 'n':
        ++pos;
        return u'\n';
    case 'r':
        ++pos;
        return u'\r';
    case 't':
        ++pos;
        return u'\t';
    case 'v':
        ++pos;
        return u'\v';
    default:
        break;
    }
    if (kind == 'x') {
        ++pos;
        if (pos >= text.size() || !IsHexDigit(text[pos])) {
            return u'x';
        }
        // Up to four digits, greedily: the writer pads to four when a hex digit follows.
        char32_t unit = 0;
        for (int digits = 0; digits < 4 && pos < text.size() && IsHexDigit(text[pos]); ++digits) {
            unit = unit * 16 + static_cast<char32_t>(HexDigitValue(text[pos++]));
        }
        return unit;
    }
    if (IsOctalDigit(kind)) {
        char32_t unit = 0;
        for (int digits = 0; digits < 3 && pos < text.size() && IsOctalDigit(text[pos]); ++digits) {
            unit = unit * 8 + static_cast<char32_t>(text[pos++] - '0');
        }
        return unit;
    }
    // \\, \", \[, \] and any unknown escape stand for the character itself.
    return DecodeUtf8(text, pos);
}

// Hex data as the wineserver writes it is "hh," groups; sixteen bytes of them are checked at
// once. GCC and Clang turn these vectors into SSE2 or NEON code, or plain code elsewhere.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
constexpr std::size_t BlockSize = sizeof(Bytes16);
constexpr std::size_t GroupSize = 3; // "hh,"

// For a block that starts `phase` bytes into a group: 0xff where its comma is due.
constexpr std::array<std::array<unsigned char, BlockSize>, GroupSize> CommaLanes = [] {
    std::array<std::array<unsigned char, BlockSize>, GroupSize> lanes{};
    for (std::size_t phase = 0; phase < GroupSize; ++phase) {
        for (std::size_t i = 0; i < BlockSize; ++i) {
            lanes[phase][i] = (phase + i) % GroupSize == GroupSize - 1 ? 0xff : 0;
        }
    }
    return lanes;
}();

Bytes16 LoadBlock(const void *bytes)
{
    Bytes16 block;
    std::memcpy(&block, bytes, BlockSize);
    return block;
}

// 0xff where a block of text holds something else than its "hh," groups call for.
Bytes16 GroupMismatch(Bytes16 block, Bytes16 commaDue)
{
    const auto isComma = std::bit_cast<Bytes16>(block == ',');
    const auto isDigit = std::bit_cast<Bytes16>(static_cast<Bytes16>(block - '0') <= 9);
    const auto isLetter =
        std::bit_cast<Bytes16>(static_cast<Bytes16>((block | 0x20) - 'a') <= 'f' - 'a');
    return (isComma ^ commaDue) | ~(isComma | isDigit | isLetter);
}

} // namespace

bool IsHexByteGroups(std::string_view text)
{
    const std::size_t size = text.size();
    const char *bytes = text.data();
    if (size % GroupSize != 0) {
        return false;
    }
    if (size < BlockSize) {
        for (std::size_t i = 0; i < size; i += GroupSize) {
            if (!IsHexDigit(bytes[i]) || !IsHexDigit(bytes[i + 1]) || bytes[i + 2] != ',') {
                return false;
            }
        }
        return true;
    }
    // Three blocks make whole groups again, so each of them keeps its own comma lanes.
    const Bytes16 due[GroupSize] = {LoadBlock(CommaLanes[0].data()),
                                    LoadBlock(CommaLanes[1].data()),
                                    LoadBlock(CommaLanes[2].data())};
    Bytes16 bad{};
    std::size_t at = 0;
    for (; at + GroupSize * BlockSize <= size; at += GroupSize * BlockSize) {
        bad |= GroupMismatch(LoadBlock(bytes + at), due[0]);
        bad |= GroupMismatch(LoadBlock(bytes + at + BlockSize), due[1]);
        bad |= GroupMismatch(LoadBlock(bytes + at + 2 * BlockSize), due[2]);
    }
    for (; at + BlockSize <= size; at += BlockSize) {
        bad |= GroupMismatch(LoadBlock(bytes + at), due[at % GroupSize]);
    }
    if (at < size) { // the last block overlaps the one before
        at = size - BlockSize;
        bad |= GroupMismatch(LoadBlock(bytes + at), due[at % GroupSize]);
    }
    const auto halves = std::bit_cast<std::array<std::uint64_t, 2>>(bad);
    return (halves[0] | halves[1]) == 0;
}

RegistryLines::RegistryLines(std::string_view text) : text_(text), nul_(NextNul(0)) {}

std::size_t RegistryLines::NextNul(std::size_t from) const
{
    return std::min(text_.find('\0', from), text_.size());
}

std::optional<std::size_t> UnescapeRegistryText(std::string_view text, char end,
                                                std::u16string &out)
{
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != end) {
        const char c = text[pos];
        if (c != '\\' && static_cast<unsigned char>(c) < 0x80) {
            out += static_cast<char16_t>(c);
            ++pos;
            continue;
        }
        if (c != '\\') {
            AppendUtf16(out, DecodeUtf8(text, pos));
            continue;
        }
        ++pos;
        if (pos >= text.size()) {
            return std::nullopt;
        }
        AppendUtf16(out, ReadEscape(text, pos));
    }
    if (pos >= text.size()) {
        return std::nullopt;
    }
    return pos + 1;
}

// No escape reads past a backslash or an ASCII `end` (its digits and UTF-8 continuation bytes
// are neither), so every run of backslashes starts fresh and pairs up: `end` is escaped
// exactly when an odd run of them comes right before it.
std::optional<std::size_t> FindUnescapedEnd(std::string_view text, char end)
{
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(end, from);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        std::size_t run = 0;
        while (run < at && text[at - run - 1] == '\\') {
            ++run;
        }
        if (run % 2 == 0) {
            return at + 1;
        }
        from = at + 1;
    }
}

bool EscapedUnits::NextSlow(char16_t &unit)
{
    char32_t codePoint = 0;
    if (text_[pos_] == '\\') {
        ++pos_;
        if (pos_ >= text_.size()) {
            return false;
        }
        codePoint = ReadEscape(text_, pos_);
    } else {
        codePoint = DecodeUtf8(text_, pos_);
    }
    if (codePoint < 0x10000) {
        unit = static_cast<char16_t>(codePoint);
        return true;
    }
    codePoint -= 0x10000; // a surrogate pair, as AppendUtf16 writes it
    unit = static_cast<char16_t>(0xD800 + (codePoint >> 10));
    pending_ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    return true;
}

bool HexDataContinues(std::string_view data)
{
    const std::size_t size = data.size();
    // The wineserver's own folding: "hh," groups and the backslash.
    if (size > 0 && data.back() == '\\' && IsHexByteGroups(data.substr(0, size - 1))) {
        return true;
    }
    if (data.find('\\') == std::string_view::npos) {
        return false; // the last line of the data, or no hex at all
    }
    std::size_t pos = 0;
    while (pos < size && IsHexDigit(data[pos])) {
        // What strtoul(data + pos, &end, 16) reads; anything above 0xff ends the data.
        if (pos + 2 < size && data[pos] == '0' && (data[pos + 1] | 0x20) == 'x' &&
            IsHexDigit(data[pos + 2])) {
            pos += 2;
        }
        constexpr unsigned Saturated = 0x100;
        unsigned value = 0;
        for (; pos < size && IsHexDigit(data[pos]); ++pos) {
            value = value >= Saturated
                        ? Saturated
                        : value * 16 + static_cast<unsigned>(HexDigitValue(data[pos]));
        }
        if (value > 0xff) {
            return false;
        }
        pos = SkipBlanks(data, pos);
        if (pos < size && data[pos] == ',') {
            ++pos;
        }
        pos = SkipBlanks(data, pos);
    }
    pos = SkipBlanks(data, pos);
    return pos < size && data[pos] == '\\';
}

} // namespace gamefolder
