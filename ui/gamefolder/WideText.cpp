/*
 * Converts text between UTF-8 and UTF-16 and compares UTF-16 names without regard to case. UTF-8
 * input goes through one decoder, TryDecodeUtf8: IsValidUtf8 stops at its first failure, while
 * DecodeUtf8, and Utf8ToUtf16 through it, put U+FFFD in place of a malformed sequence and carry
 * on. The functions share no state; the read position lives in the caller's pos, and the Append
 * functions add to the caller's string.
 */
#include "WideText.h"

#include <optional>

namespace gamefolder {

namespace {

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Does not check for surrogates or values above U+10FFFF; Utf16ToUtf8 passes neither. U+20AC, for
// example, becomes E2 82 AC.
void AppendUtf8(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Moves pos past the sequence even when it is malformed, so callers always make progress.
std::optional<char32_t> TryDecodeUtf8(std::string_view text, std::size_t &pos)
{
    // Reads without a bounds check, so callers must ensure pos < text.size(). The cast keeps bytes
    // from 0x80 up positive where char is signed.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    int continuations = 0;
    char32_t codePoint = 0;
    // The allowed range of the second byte rules out overlong forms, surrogates and
    // values above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        codePoint = lead & 0x07;
        // F0 8F would encode a value below U+10000, and F4 90 would start at U+110000.
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return std::nullopt;
    }
    for (int i = 0; i < continuations; ++i) {
        if (pos >= text.size()) {
            return std::nullopt;
        }
        const auto next = static_cast<unsigned char>(text[pos]);
        // pos stays on the rejected byte, which is then decoded as a new lead: E2 41 gives U+FFFD
        // and then "A".
        if (next < low || next > high) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++pos;
        // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
        low = 0x80;
        high = 0xBF;
    }
    return codePoint;
}

} // namespace

char32_t DecodeUtf8(std::string_view text, std::size_t &pos)
{
    return TryDecodeUtf8(text, pos).value_or(ReplacementCharacter);
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!TryDecodeUtf8(text, pos)) {
            return false;
        }
    }
    return true;
}

// U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
void AppendUtf16(std::u16string &out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
        return;
    }
    codePoint -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
    out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, since no sequence gives more units than it has bytes.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        AppendUtf16(out, DecodeUtf8(text, pos));
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    // Only a starting size: one unit can need three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            const char32_t high = unit - 0xD800;
            const char32_t low = text[i + 1] - 0xDC00;
            AppendUtf8(out, 0x10000 + ((high << 10) | low));
            // The low surrogate was used up with the high one; without this step it would also be
            // written as U+FFFD.
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

char16_t FoldCase(char16_t unit)
{
    const bool asciiUpper = unit >= u'A' && unit <= u'Z';
    // 0xD7 is the multiplication sign, which has no lower case; adding 0x20 would turn it into the
    // division sign.
    const bool latin1Upper = unit >= 0xC0 && unit <= 0xDE && unit != 0xD7;
    const bool greekUpper = unit >= 0x391 && unit <= 0x3A9 && unit != 0x3A2;
    const bool cyrillicUpper = unit >= 0x410 && unit <= 0x42F;
    const bool fullWidthUpper = unit >= 0xFF21 && unit <= 0xFF3A;
    if (asciiUpper || latin1Upper || greekUpper || cyrillicUpper || fullWidthUpper) {
        return static_cast<char16_t>(unit + 0x20);
    }
    // These capitals lie 0x50 below their small letters: 0x401 becomes 0x451.
    if (unit >= 0x400 && unit <= 0x40F) { // Ѐ..Џ
        return static_cast<char16_t>(unit + 0x50);
    }
    return unit;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one unit to one unit, so names of different lengths can't match.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace gamefolder
