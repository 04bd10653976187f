#pragma once
// The lexical layer of a Wine registry file: its lines and its escaped strings.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gamefolder {

// Splits the file into lines the way Wine's loader sees them: LF ends a line, one CR before it
// is dropped, and a NUL byte ends the line's text (the loader works on C strings).
class RegistryLines
{
public:
    explicit RegistryLines(std::string_view text) : text_(text) {}

    bool Next(std::string_view &line);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool IsRegistryBlank(char c); // isspace() in the C locale
std::string_view SkipBlanks(std::string_view text);
std::size_t SkipBlanks(std::string_view text, std::size_t pos);

bool IsHexDigit(char c);
int HexDigitValue(char c);

// Decodes escaped text up to the first unescaped `end`, into UTF-16 code units in `out`.
// Returns how many bytes were read, the end character included, or nullopt when the text
// stops first (a cut-off string).
std::optional<std::size_t> UnescapeRegistryText(std::string_view text, char end,
                                                std::u16string &out);

} // namespace gamefolder
