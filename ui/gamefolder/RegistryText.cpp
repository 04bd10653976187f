#include "RegistryText.h"

#include "WideText.h"

namespace gamefolder {

namespace {

bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// Reads the escape after a backslash at text[pos] and moves pos past it.
void AppendEscape(std::string_view text, std::size_t &pos, std::u16string &out)
{
    const char kind = text[pos];
    switch (kind) {
    case 'a':
        out += u'\a';
        ++pos;
        return;
    case 'b':
        out += u'\b';
        ++pos;
        return;
    case 'e':
        out += u'\x1b';
        ++pos;
        return;
    case 'f':
        out += u'\f';
        ++pos;
        return;
    case 'n':
        out += u'\n';
        ++pos;
        return;
    case 'r':
        out += u'\r';
        ++pos;
        return;
    case 't':
        out += u'\t';
        ++pos;
        return;
    case 'v':
        out += u'\v';
        ++pos;
        return;
    default:
        break;
    }
    if (kind == 'x') {
        ++pos;
        if (pos >= text.size() || !IsHexDigit(text[pos])) {
            out += u'x';
            return;
        }
        // Up to four digits, greedily: the writer pads to four when a hex digit follows.
        unsigned unit = 0;
        for (int digits = 0; digits < 4 && pos < text.size() && IsHexDigit(text[pos]); ++digits) {
            unit = unit * 16 + HexDigitValue(text[pos++]);
        }
        out += static_cast<char16_t>(unit);
        return;
    }
    if (IsOctalDigit(kind)) {
        unsigned unit = 0;
        for (int digits = 0; digits < 3 && pos < text.size() && IsOctalDigit(text[pos]); ++digits) {
            unit = unit * 8 + (text[pos++] - '0');
        }
        out += static_cast<char16_t>(unit);
        return;
    }
    // \\, \", \[, \] and any unknown escape stand for the character itself.
    AppendUtf16(out, DecodeUtf8(text, pos));
}

} // namespace

bool RegistryLines::Next(std::string_view &line)
{
    if (pos_ >= text_.size()) {
        return false;
    }
    const std::size_t newline = text_.find('\n', pos_);
    const std::size_t end = newline == std::string_view::npos ? text_.size() : newline;
    line = text_.substr(pos_, end - pos_);
    pos_ = newline == std::string_view::npos ? text_.size() : newline + 1;
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
        line = line.substr(0, nul);
    }
    return true;
}

bool IsRegistryBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsRegistryBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

std::string_view SkipBlanks(std::string_view text)
{
    return text.substr(SkipBlanks(text, 0));
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexDigitValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

std::optional<std::size_t> UnescapeRegistryText(std::string_view text, char end,
                                                std::u16string &out)
{
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != end) {
        if (text[pos] != '\\') {
            AppendUtf16(out, DecodeUtf8(text, pos));
            continue;
        }
        ++pos;
        if (pos >= text.size()) {
            return std::nullopt;
        }
        AppendEscape(text, pos, out);
    }
    if (pos >= text.size()) {
        return std::nullopt;
    }
    return pos + 1;
}

} // namespace gamefolder
