#pragma once
// The lexical layer of a Wine registry file: its lines and its escaped strings.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace gamefolder {

// Splits the file into lines the way Wine's loader sees them: LF ends a line, one CR before it
// is dropped, and a NUL byte ends the line's text (the loader works on C strings).
class RegistryLines
{
public:
    explicit RegistryLines(std::string_view text);

    bool Next(std::string_view &line)
    {
        const std::size_t size = text_.size();
        if (pos_ >= size) {
            return false;
        }
        const char *const text = text_.data();
        const std::size_t start = pos_;
        const void *const newline = std::memchr(text + start, '\n', size - start);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char *>(newline) - text) : size;
        pos_ = newline ? end + 1 : size;
        std::size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
        if (nul_ < end) {
            lineEnd = nul_;
            nul_ = NextNul(pos_);
        }
        line = std::string_view(text + start, lineEnd - start);
        return true;
    }

    // The text from the next line on; Skip moves past `count` bytes of it, which must end
    // where a line starts.
    std::string_view Rest() const { return text_.substr(pos_); }
    void Skip(std::size_t count)
    {
        pos_ += count;
        if (nul_ < pos_) {
            nul_ = NextNul(pos_);
        }
    }

private:
    std::size_t NextNul(std::size_t from) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t nul_; // the first NUL at or after pos_, found once for many lines
};

// isspace() in the C locale
constexpr bool IsRegistryBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr std::size_t SkipBlanks(std::string_view text, std::size_t pos)
{
    while (pos < text.size() && IsRegistryBlank(text[pos])) {
        ++pos;
    }
    return pos;
}

constexpr std::string_view SkipBlanks(std::string_view text)
{
    return text.substr(SkipBlanks(text, 0));
}

constexpr bool IsHexDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9 ||
           static_cast<unsigned char>((c | 0x20) - 'a') <= 'f' - 'a';
}

constexpr int HexDigitValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// Decodes escaped text up to the first unescaped `end`, into UTF-16 code units in `out`.
// Returns how many bytes were read, the end character included, or nullopt when the text
// stops first (a cut-off string).
std::optional<std::size_t> UnescapeRegistryText(std::string_view text, char end,
                                                std::u16string &out);

// What UnescapeRegistryText returns, without decoding anything. `end` must be ASCII and
// neither a backslash nor a hex or octal digit.
std::optional<std::size_t> FindUnescapedEnd(std::string_view text, char end);

// Reads escaped text one UTF-16 code unit at a time, as UnescapeRegistryText decodes it.
class EscapedUnits
{
public:
    explicit EscapedUnits(std::string_view text) : text_(text) {}

    // false at the end of the text, or at a backslash that ends it.
    bool Next(char16_t &unit)
    {
        if (pending_ != 0) {
            unit = pending_;
            pending_ = 0;
            return true;
        }
        if (pos_ >= text_.size()) {
            return false;
        }
        const char c = text_[pos_];
        if (c != '\\' && static_cast<unsigned char>(c) < 0x80) {
            unit = static_cast<char16_t>(c);
            ++pos_;
            return true;
        }
        return NextSlow(unit);
    }

private:
    bool NextSlow(char16_t &unit);

    std::string_view text_;
    std::size_t pos_ = 0;
    char16_t pending_ = 0; // the low half of a surrogate pair
};

// Whether text is nothing but "hh," groups (two hex digits and a comma each), the way the
// wineserver writes hex data; checked sixteen bytes at a time.
bool IsHexByteGroups(std::string_view text);

// Whether a line of hex data ("01,02,ff,\") goes on to the next line, as the loader reads
// it: hex numbers of at most 0xff, each followed by blanks and a comma or not, then blanks
// and a backslash. `data` starts at the first number.
bool HexDataContinues(std::string_view data);

} // namespace gamefolder
