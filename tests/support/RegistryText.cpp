/*
 * Builds registry text from the bottom up. Each value writer joins an escaped name, a type prefix
 * and its data into one finished line, and the key header supplies the bracketed path and time
 * that such lines follow. Callers concatenate these strings and pass them on to get a whole file.
 * Everything returns a new string and keeps no state, so only the order of concatenation matters.
 */
#include "tests/support/RegistryText.h"

#include <cstdio>

namespace testing_support::reg {

namespace {

bool IsHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsOctalDigit(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

// The buffer just fits the longest use here: "=hex(%x):" with eight hex digits takes 15 characters
// and the terminating NUL. A longer pattern would be cut short silently.
std::string Format(const char *pattern, unsigned value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string ControlEscape(char16_t c, char16_t next)
{
    switch (c) {
    case u'\a':
        return "\\a";
    case u'\b':
        return "\\b";
    case u'\t':
        return "\\t";
    case u'\n':
        return "\\n";
    case u'\v':
        return "\\v";
    case u'\f':
        return "\\f";
    case u'\r':
        return "\\r";
    case 0x1B:
        return "\\e";
    default:
        // An octal escape ends at the first non-octal character, so it is padded to three digits
        // when an octal digit follows: U+0001 before '2' gives \0012, but before 'x' it gives \1x.
        return Format(IsOctalDigit(next) ? "\\%03o" : "\\%o", c);
    }
}

std::string Escape(std::u16string_view text, bool keyName)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // The lookahead decides whether a numeric escape needs padding: U+00E9 gives \x00e9 before
        // 'a' but \xe9 before 'z'. At the end of the text it is NUL, which is no digit, so nothing
        // is padded.
        const char16_t next = i + 1 < text.size() ? text[i + 1] : u'\0';
        if (c == u'\\')
            out += "\\\\";
        else if (!keyName && c == u'"')
            out += "\\\"";
        else if (keyName && (c == u'[' || c == u']'))
            out += {'\\', static_cast<char>(c)};
        else if (c < 0x20)
            out += ControlEscape(c, next);
        else if (c > 0x7F)
            // The reader takes up to four hex digits, so pad when a hex digit follows.
            out += Format(IsHexDigit(next) ? "\\x%04x" : "\\x%x", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string Name(std::u16string_view name)
{
    return name.empty() ? std::string("@") : "\"" + EscapeText(name) + "\"";
}

} // namespace

std::string FileHeader(std::string_view options, std::string_view root)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\" + std::string(root) +
           "\n\n" + std::string(options) + "\n";
}

std::string MachineFile(std::string_view keys, std::string_view options)
{
    return FileHeader(options) + "\n" + std::string(keys);
}

std::vector<std::u16string> GameKeyPath()
{
    return {u"Software", u"Microsoft", u"Windows", u"CurrentVersion", u"App Paths", u"ZOMAR1.EXE"};
}

std::string GameValues(std::u16string_view folder)
{
    return Sz(u"", std::u16string(folder) + u"\\ZOMAR1.EXE") + Sz(u"Path", folder);
}

std::string GameRegistry(std::u16string_view folder)
{
    return MachineFile(KeyHeader(GameKeyPath(), 1700000000, 0) + GameValues(folder));
}

std::string EscapeKeyName(std::u16string_view name)
{
    return Escape(name, true);
}

std::string EscapeText(std::u16string_view text)
{
    return Escape(text, false);
}

std::string Sz(std::u16string_view name, std::u16string_view text)
{
    return Name(name) + "=\"" + EscapeText(text) + "\"\n";
}

std::string ExpandSz(std::u16string_view name, std::u16string_view text)
{
    return Name(name) + "=str(2):\"" + EscapeText(text) + "\"\n";
}

std::string MultiSz(std::u16string_view name, const std::vector<std::u16string> &texts)
{
    std::string data;
    // The separator is added after escaping; passed through EscapeText, its backslash would be
    // doubled and read as text.
    for (const std::u16string &text : texts)
        data += EscapeText(text) + "\\0";
    return Name(name) + "=str(7):\"" + data + "\"\n";
}

std::string Dword(std::u16string_view name, std::uint32_t value)
{
    return Name(name) + "=dword:" + Format("%08x", value) + "\n";
}

std::string Binary(std::u16string_view name, const std::vector<std::uint8_t> &bytes)
{
    return Hex(name, 3, bytes);
}

std::string Hex(std::u16string_view name, unsigned type, const std::vector<std::uint8_t> &bytes)
{
    std::string line = Name(name) + (type == 3 ? "=hex:" : Format("=hex(%x):", type));
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += Format("%02x", bytes[i]);
        // The last byte leaves before the comma and the fold, so the data never ends in a comma or
        // an empty continuation line. No bytes at all give just the name and type.
        if (i + 1 == bytes.size())
            break;
        // The length is tested after the comma, so a folded line ends in ",\". For a value named
        // a, the prefix "a"=hex: is 8 characters and each byte adds 3, so the first line folds
        // after 23 bytes, at 77; indented lines hold 25.
        line += ',';
        if (line.size() > 76) { // fold as the wineserver does
            out += line + "\\\n";
            line = "  ";
        }
    }
    return out + line + "\n";
}

std::string KeyHeader(const std::vector<std::u16string> &path, std::int64_t unixSeconds,
                      std::uint32_t subSecond)
{
    std::string joined;
    for (const std::u16string &part : path)
        joined += (joined.empty() ? "" : "\\\\") + EscapeKeyName(part);
    constexpr std::int64_t SecondsFrom1601To1970 = 11644473600;
    // FILETIME counts 100 ns ticks from 1601, ten million to a second. The remainder keeps
    // subSecond below one second, so the time never disagrees with the seconds in the header. Unix
    // time 0 gives 19db1ded53e8000.
    const std::int64_t ticks =
        (unixSeconds + SecondsFrom1601To1970) * 10'000'000 + subSecond % 10'000'000;
    const auto filetime = static_cast<unsigned long long>(ticks);
    char time[32];
    std::snprintf(time, sizeof time, "%llx", filetime);
    return "[" + joined + "] " + std::to_string(unixSeconds) + "\n#time=" + time + "\n";
}

std::u16string Ascii(std::string_view text)
{
    // Widens char by char without decoding, so the text must be plain ASCII; UTF-8 sequences would
    // not become their characters.
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

} // namespace testing_support::reg
