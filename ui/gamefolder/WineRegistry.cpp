#include "WineRegistry.h"

#include "RegistryText.h"
#include "WideText.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace gamefolder {

namespace {

constexpr std::string_view RegistryHeader = "WINE REGISTRY Version 2";

enum class KeyMatch {
    None, // before the first key, or after a key line that does not parse
    Other,
    Target,
    BelowTarget, // a subkey: it makes the target exist without being it
};

enum class ValueData { Text, NotText };

std::vector<std::u16string> SplitKeyPath(std::string_view keyPath)
{
    std::vector<std::u16string> parts;
    std::size_t pos = 0;
    while (pos <= keyPath.size()) {
        const std::size_t end = std::min(keyPath.find('\\', pos), keyPath.size());
        if (end > pos) {
            parts.push_back(Utf8ToUtf16(keyPath.substr(pos, end - pos)));
        }
        pos = end + 1;
    }
    return parts;
}

// `afterBracket` is the key line after its "[". Components are split after unescaping, so
// "\\\\" and "\\x5c" both separate them; runs of separators count as one.
KeyMatch MatchKeyLine(std::string_view afterBracket, const std::vector<std::u16string> &wanted,
                      std::u16string &scratch)
{
    if (!UnescapeRegistryText(afterBracket, ']', scratch)) {
        return KeyMatch::None;
    }
    if (!scratch.empty() && scratch.front() == u'\\') {
        return KeyMatch::None; // the wineserver refuses a path that starts with a separator
    }
    const std::u16string_view path = scratch;
    std::size_t depth = 0;
    std::size_t pos = 0;
    while (true) {
        while (pos < path.size() && path[pos] == u'\\') {
            ++pos;
        }
        if (pos >= path.size()) {
            break;
        }
        const std::size_t end = std::min(path.find(u'\\', pos), path.size());
        if (depth == wanted.size()) {
            return KeyMatch::BelowTarget;
        }
        if (!EqualsIgnoringCase(path.substr(pos, end - pos), wanted[depth])) {
            return KeyMatch::Other;
        }
        ++depth;
        pos = end;
    }
    return depth == wanted.size() ? KeyMatch::Target : KeyMatch::Other;
}

struct HexNumber
{
    std::size_t end;
    unsigned long value;
};

// What strtoul(text + pos, &end, 16) reads; end stays at pos when there is no number.
HexNumber ReadHexNumber(std::string_view text, std::size_t pos)
{
    std::size_t p = SkipBlanks(text, pos);
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        ++p;
    }
    if (p + 2 < text.size() && text[p] == '0' && (text[p + 1] | 0x20) == 'x' &&
        IsHexDigit(text[p + 2])) {
        p += 2;
    }
    if (p >= text.size() || !IsHexDigit(text[p])) {
        return {pos, 0};
    }
    constexpr unsigned long Saturated = 0x100; // any byte value above 0xff is an error
    unsigned long value = 0;
    for (; p < text.size() && IsHexDigit(text[p]); ++p) {
        value = value >= Saturated ? Saturated : value * 16 + HexDigitValue(text[p]);
    }
    return {p, value};
}

// Hex data goes on to the next line while a line ends in a backslash. The loader takes that
// next line whatever it holds, so it is consumed here even inside keys nobody asked for.
void SkipHexData(std::string_view data, RegistryLines &lines)
{
    while (true) {
        std::size_t pos = 0;
        while (pos < data.size() && IsHexDigit(data[pos])) {
            const HexNumber number = ReadHexNumber(data, pos);
            if (number.value > 0xff) {
                return;
            }
            pos = SkipBlanks(data, number.end);
            if (pos < data.size() && data[pos] == ',') {
                ++pos;
            }
            pos = SkipBlanks(data, pos);
        }
        pos = SkipBlanks(data, pos);
        std::string_view next;
        if (pos >= data.size() || data[pos] != '\\' || !lines.Next(next)) {
            return;
        }
        data = SkipBlanks(next);
    }
}

// Length of a "hex(N):" tag, or 0 when it is not one.
std::size_t HexTypeTagLength(std::string_view data)
{
    constexpr std::size_t Open = 4; // "hex("
    const std::size_t end = ReadHexNumber(data, Open).end;
    return data.substr(end).starts_with("):") ? end + 2 : 0;
}

ValueData ReadData(std::string_view data, RegistryLines &lines, std::u16string &text)
{
    struct StringTag
    {
        std::string_view tag;
        bool isText;
    };
    static constexpr StringTag StringTags[] = {
        {"\"", true}, {"str:\"", true}, {"str(2):\"", true}, {"str(7):\"", false}};
    for (const StringTag &string : StringTags) {
        if (data.starts_with(string.tag)) {
            const bool closed =
                UnescapeRegistryText(data.substr(string.tag.size()), '"', text).has_value();
            return closed && string.isText ? ValueData::Text : ValueData::NotText;
        }
    }
    if (data.starts_with("hex:")) {
        SkipHexData(data.substr(4), lines);
    } else if (data.starts_with("hex(")) {
        if (const std::size_t tag = HexTypeTagLength(data); tag != 0) {
            SkipHexData(data.substr(tag), lines);
        }
    }
    // dword:, hex data and tags the loader does not know (which it stores as REG_NONE)
    return ValueData::NotText;
}

// nullopt when the name part does not parse: the loader then makes no value at all.
std::optional<ValueData> ReadValueLine(std::string_view line, RegistryLines &lines,
                                       std::u16string &name, std::u16string &data)
{
    std::size_t pos = 1;
    if (line.front() == '@') {
        name.clear();
    } else {
        const auto used = UnescapeRegistryText(line.substr(1), '"', name);
        if (!used) {
            return std::nullopt;
        }
        pos += *used;
    }
    pos = SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') {
        return std::nullopt;
    }
    pos = SkipBlanks(line, pos + 1);
    return ReadData(line.substr(pos), lines, data);
}

// "#arch=" before the first key. An unknown or a second, different architecture makes the
// loader stop reading the file; returns false then.
bool ApplyGlobalOption(std::string_view option, RegistryArch &arch)
{
    if (!option.starts_with("#arch=")) {
        return true;
    }
    const std::string_view name = option.substr(6);
    RegistryArch stated = RegistryArch::Unknown;
    if (name == "win32") {
        stated = RegistryArch::Win32;
    } else if (name == "win64") {
        stated = RegistryArch::Win64;
    } else {
        return false;
    }
    if (arch == RegistryArch::Unknown) {
        arch = stated;
    }
    return arch == stated;
}

std::u16string_view UpToNul(std::u16string_view text)
{
    return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

class ValueSearch
{
public:
    ValueSearch(std::string_view keyPath, std::string_view valueName)
        : wantedKey_(SplitKeyPath(keyPath)), wantedValue_(Utf8ToUtf16(valueName))
    {}

    // Returns false when the loader would stop reading here.
    bool Take(std::string_view line, RegistryLines &lines, RegistryArch &arch)
    {
        const std::string_view content = SkipBlanks(line);
        if (content.empty()) {
            return true;
        }
        switch (content.front()) {
        case '[':
            current_ = MatchKeyLine(content.substr(1), wantedKey_, name_);
            keyFound_ =
                keyFound_ || current_ == KeyMatch::Target || current_ == KeyMatch::BelowTarget;
            return true;
        case '@':
        case '"':
            if (current_ != KeyMatch::None) {
                TakeValue(content, lines);
            }
            return true;
        case '#':
            return current_ != KeyMatch::None || ApplyGlobalOption(content, arch);
        default: // comments and lines the loader does not recognise
            return true;
        }
    }

    void Finish(RegistryLookup &result) const
    {
        if (!found_) {
            result.state = keyFound_ ? ValueState::NoValue : ValueState::NoKey;
        } else if (*found_ == ValueData::NotText) {
            result.state = ValueState::NotText;
        } else {
            result.state = ValueState::Text;
            result.text = Utf16ToUtf8(UpToNul(foundText_));
        }
    }

private:
    // A value set twice, in one block or in two spellings of the key, keeps the later data.
    void TakeValue(std::string_view line, RegistryLines &lines)
    {
        const auto data = ReadValueLine(line, lines, name_, data_);
        if (data && current_ == KeyMatch::Target && EqualsIgnoringCase(name_, wantedValue_)) {
            found_ = data;
            foundText_ = *data == ValueData::Text ? data_ : std::u16string();
        }
    }

    std::vector<std::u16string> wantedKey_;
    std::u16string wantedValue_;
    KeyMatch current_ = KeyMatch::None;
    bool keyFound_ = false;
    std::optional<ValueData> found_;
    std::u16string foundText_;
    std::u16string name_; // scratch buffers, reused line after line
    std::u16string data_;
};

} // namespace

RegistryLookup LookUpValue(std::string_view regText, std::string_view keyPath,
                           std::string_view valueName)
{
    RegistryLookup result;
    RegistryLines lines(regText);
    std::string_view line;
    if (!lines.Next(line) || line != RegistryHeader) {
        return result;
    }
    ValueSearch search(keyPath, valueName);
    while (lines.Next(line) && search.Take(line, lines, result.arch)) {
    }
    search.Finish(result);
    return result;
}

std::optional<std::string> ReadStringValue(std::string_view regText, std::string_view keyPath,
                                           std::string_view valueName)
{
    RegistryLookup lookup = LookUpValue(regText, keyPath, valueName);
    if (lookup.state != ValueState::Text) {
        return std::nullopt;
    }
    return std::move(lookup.text);
}

} // namespace gamefolder
