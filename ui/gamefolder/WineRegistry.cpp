#include "WineRegistry.h"

#include "RegistryText.h"
#include "WideText.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace gamefolder {

namespace {

constexpr std::string_view RegistryHeader = "WINE REGISTRY Version 2";

enum class KeyMatch {
    Other,
    Target,
    BelowTarget, // a subkey: it makes the target exist without being it
};

enum class ValueData { Text, NotText };

char16_t FoldUnit(char16_t unit)
{
    if (unit < 0x80) {
        return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
    }
    return FoldCase(unit);
}

// The parts already case-folded, so that each key line folds only its own side.
std::vector<std::u16string> SplitKeyPath(std::string_view keyPath)
{
    std::vector<std::u16string> parts;
    std::size_t pos = 0;
    while (pos <= keyPath.size()) {
        const std::size_t end = std::min(keyPath.find('\\', pos), keyPath.size());
        if (end > pos) {
            std::u16string part = Utf8ToUtf16(keyPath.substr(pos, end - pos));
            for (char16_t &unit : part) {
                unit = FoldCase(unit);
            }
            parts.push_back(std::move(part));
        }
        pos = end + 1;
    }
    return parts;
}

// The escaped path of a key line, `afterBracket` being the line after its "["; nullopt when
// the loader refuses the line, which then drops the values that follow it.
std::optional<std::string_view> KeyLinePath(std::string_view afterBracket)
{
    const auto used = FindUnescapedEnd(afterBracket, ']');
    if (!used) {
        return std::nullopt;
    }
    const std::string_view path = afterBracket.substr(0, *used - 1);
    EscapedUnits units(path);
    char16_t first = 0;
    if (units.Next(first) && first == u'\\') {
        return std::nullopt; // the wineserver refuses a path that starts with a separator
    }
    return path;
}

struct WantedKey
{
    std::vector<std::u16string> parts; // case-folded
    // The path as the wineserver escapes it, case-folded, and 0x20 where that is a letter;
    // both empty when a part is not ASCII.
    std::string escaped;
    std::string caseBits;
};

WantedKey MakeWantedKey(std::string_view keyPath)
{
    WantedKey key{SplitKeyPath(keyPath), {}, {}};
    for (const std::u16string &part : key.parts) {
        for (const char16_t unit : part) {
            if (unit >= 0x80) {
                key.escaped.clear();
                key.caseBits.clear();
                return key;
            }
        }
        key.escaped += key.escaped.empty() ? "" : "\\\\";
        key.escaped.append(part.begin(), part.end());
    }
    for (const char c : key.escaped) {
        key.caseBits += c >= 'a' && c <= 'z' ? '\x20' : '\0';
    }
    return key;
}

std::uint64_t LoadWord(const char *bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// How many bytes of `text` equal `pattern`, letters in either case.
std::size_t CommonLength(std::string_view text, const WantedKey &wanted)
{
    const std::size_t common = std::min(text.size(), wanted.escaped.size());
    const char *const a = text.data();
    const char *const pattern = wanted.escaped.data();
    const char *const caseBits = wanted.caseBits.data();
    std::size_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
            const std::uint64_t differ =
                (LoadWord(a + i) | LoadWord(caseBits + i)) ^ LoadWord(pattern + i);
            if (differ != 0) {
                return i + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
            }
        }
    }
    while (i < common && (a[i] | caseBits[i]) == pattern[i]) {
        ++i;
    }
    return i;
}

// Components are split after unescaping, so "\\\\" and "\\x5c" both separate them; runs of
// separators count as one. Decoding stops at the first unit that differs.
KeyMatch MatchKeyPathSlowly(std::string_view escapedPath, const std::vector<std::u16string> &wanted)
{
    EscapedUnits units(escapedPath);
    std::size_t depth = 0;
    std::size_t length = 0; // of the current component, while inPart
    bool inPart = false;
    char16_t unit = 0;
    while (units.Next(unit)) {
        if (unit == u'\\') {
            if (inPart && length != wanted[depth].size()) {
                return KeyMatch::Other;
            }
            depth += inPart ? 1 : 0;
            inPart = false;
            continue;
        }
        if (!inPart) {
            if (depth == wanted.size()) {
                return KeyMatch::BelowTarget;
            }
            inPart = true;
            length = 0;
        }
        const std::u16string &part = wanted[depth];
        if (length == part.size() || FoldUnit(unit) != part[length]) {
            return KeyMatch::Other;
        }
        ++length;
    }
    if (inPart) {
        if (length != wanted[depth].size()) {
            return KeyMatch::Other;
        }
        ++depth;
    }
    return depth == wanted.size() ? KeyMatch::Target : KeyMatch::Other;
}

// Most keys differ from the wanted one in a plain character early on, where the escaped
// bytes themselves tell. Up to there both hold the same plain characters and separators
// written as two backslashes (the first differing byte cannot split such a pair, as the
// wanted byte there is no backslash), so they decode to the same units.
KeyMatch MatchKeyPath(std::string_view escapedPath, const WantedKey &wanted)
{
    const std::size_t i = CommonLength(escapedPath, wanted);
    if (i < std::min(escapedPath.size(), wanted.escaped.size()) && wanted.escaped[i] != '\\' &&
        escapedPath[i] != '\\' && static_cast<unsigned char>(escapedPath[i]) < 0x80) {
        return KeyMatch::Other;
    }
    return MatchKeyPathSlowly(escapedPath, wanted.parts);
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

// Length of a "hex(N):" tag, or 0 when it is not one.
std::size_t HexTypeTagLength(std::string_view data)
{
    constexpr std::size_t Open = 4; // "hex("
    const std::size_t end = ReadHexNumber(data, Open).end;
    return data.substr(end).starts_with("):") ? end + 2 : 0;
}

// How a value's data is written, told from its tag alone.
struct DataForm
{
    enum Kind { String, Hex, Other } kind;
    std::size_t start; // of the string's text or of the hex numbers
    bool isText;       // a string that reads as REG_SZ or REG_EXPAND_SZ
};

// starts_with, spelt out so that short tags need no call to memcmp.
bool HasTag(std::string_view data, std::string_view tag)
{
    if (data.size() < tag.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (data[i] != tag[i]) {
            return false;
        }
    }
    return true;
}

DataForm ReadDataForm(std::string_view data)
{
    struct StringTag
    {
        std::string_view tag;
        bool isText;
    };
    static constexpr StringTag StringTags[] = {
        {"\"", true}, {"str:\"", true}, {"str(2):\"", true}, {"str(7):\"", false}};
    switch (data.empty() ? '\0' : data.front()) {
    case '"':
    case 's':
        for (const StringTag &string : StringTags) {
            if (HasTag(data, string.tag)) {
                return {DataForm::String, string.tag.size(), string.isText};
            }
        }
        break;
    case 'h':
        if (HasTag(data, "hex:")) {
            return {DataForm::Hex, 4, false};
        }
        if (HasTag(data, "hex(")) {
            if (const std::size_t tag = HexTypeTagLength(data); tag != 0) {
                return {DataForm::Hex, tag, false};
            }
        }
        break;
    default:
        break;
    }
    // dword: and tags the loader does not know (which it stores as REG_NONE)
    return {DataForm::Other, 0, false};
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

// Where the first line of `text` that starts with "[" begins (npos when none does), and
// whether it is the first line or comes right after a blank line.
struct NextKeyLine
{
    std::size_t start;
    bool afterBlankLine;
};

NextKeyLine FindNextKeyLine(std::string_view text)
{
    // Back from `pos` over the blanks of its line; where that line starts, or npos when
    // something else comes first.
    const auto blankSince = [text](std::size_t pos) {
        while (pos > 0 && text[pos - 1] != '\n' && IsRegistryBlank(text[pos - 1])) {
            --pos;
        }
        return pos == 0 || text[pos - 1] == '\n' ? pos : std::string_view::npos;
    };
    for (std::size_t from = 0;;) {
        const std::size_t bracket = text.find('[', from);
        if (bracket == std::string_view::npos) {
            return {bracket, false};
        }
        const std::size_t start = blankSince(bracket);
        if (start == 0) {
            return {0, true};
        }
        if (start != std::string_view::npos) {
            return {start, blankSince(start - 1) != std::string_view::npos};
        }
        from = bracket + 1;
    }
}

struct Lookup
{
    WantedKey key;
    std::u16string value;
    KeyMatch current = KeyMatch::Other;
    bool keyFound = false;
    std::optional<ValueData> found;
    std::u16string foundText;
};

} // namespace

struct RegistrySearch::State
{
    std::vector<Lookup> lookups;
    bool started = false;
    bool headerSeen = false;
    bool stopped = false;
    bool inKey = false;     // after a key line the loader accepted
    bool inTarget = false;  // ... that is one of the wanted keys
    bool hexGoesOn = false; // the next line is more hex data, whatever it holds
    RegistryArch arch = RegistryArch::Unknown;
    std::u16string nameScratch; // reused line after line
    std::u16string textScratch;

    bool Take(std::string_view line)
    {
        if (hexGoesOn) {
            hexGoesOn = HexDataContinues(SkipBlanks(line));
            return true;
        }
        const std::string_view content = SkipBlanks(line);
        if (content.empty()) {
            return true;
        }
        switch (content.front()) {
        case '[':
            TakeKeyLine(content.substr(1));
            return true;
        case '@':
        case '"':
            if (inKey) {
                TakeValueLine(content);
            }
            return true;
        case '#':
            return inKey || ApplyGlobalOption(content, arch);
        default: // comments and lines the loader does not recognise
            return true;
        }
    }

    void TakeKeyLine(std::string_view afterBracket)
    {
        const auto path = KeyLinePath(afterBracket);
        inKey = path.has_value();
        inTarget = false;
        if (!inKey) {
            return;
        }
        for (Lookup &lookup : lookups) {
            lookup.current = MatchKeyPath(*path, lookup.key);
            lookup.keyFound = lookup.keyFound || lookup.current != KeyMatch::Other;
            inTarget = inTarget || lookup.current == KeyMatch::Target;
        }
    }

    // Names and data are decoded only in a wanted key; elsewhere a value line matters only
    // for whether hex data goes on to the next line. A name that does not parse makes no
    // value at all, and takes no next line.
    void TakeValueLine(std::string_view line)
    {
        std::size_t pos = 1;
        if (line.front() == '"') {
            const auto used = FindUnescapedEnd(line.substr(1), '"');
            if (!used) {
                return;
            }
            pos += *used;
        }
        pos = SkipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != '=') {
            return;
        }
        const std::string_view data = line.substr(SkipBlanks(line, pos + 1));
        const DataForm form = ReadDataForm(data);
        if (form.kind == DataForm::Hex) {
            hexGoesOn = HexDataContinues(data.substr(form.start));
        }
        if (inTarget) {
            TakeTargetValue(line, data, form);
        }
    }

    // A value set twice, in one block or in two spellings of the key, keeps the later data.
    void TakeTargetValue(std::string_view line, std::string_view data, const DataForm &form)
    {
        if (line.front() == '@') {
            nameScratch.clear();
        } else {
            UnescapeRegistryText(line.substr(1), '"', nameScratch);
        }
        std::optional<ValueData> value;
        for (Lookup &lookup : lookups) {
            if (lookup.current != KeyMatch::Target ||
                !EqualsIgnoringCase(nameScratch, lookup.value)) {
                continue;
            }
            if (!value) {
                const bool closed =
                    form.kind == DataForm::String &&
                    UnescapeRegistryText(data.substr(form.start), '"', textScratch).has_value();
                value = closed && form.isText ? ValueData::Text : ValueData::NotText;
            }
            lookup.found = value;
            lookup.foundText = *value == ValueData::Text ? textScratch : std::u16string();
        }
    }
};

RegistrySearch::RegistrySearch(std::span<const WantedValue> wanted)
    : state_(std::make_unique<State>())
{
    for (const WantedValue &w : wanted) {
        Lookup lookup;
        lookup.key = MakeWantedKey(w.keyPath);
        lookup.value = Utf8ToUtf16(w.valueName);
        state_->lookups.push_back(std::move(lookup));
    }
}

RegistrySearch::~RegistrySearch() = default;

bool RegistrySearch::Take(std::string_view lines)
{
    State &s = *state_;
    RegistryLines split(lines);
    std::string_view line;
    if (!s.started && split.Next(line)) {
        s.started = true;
        s.headerSeen = line == RegistryHeader;
        s.stopped = !s.headerSeen;
    }
    std::size_t readUpTo = 0; // offset in `lines` below which lines must be read one by one
    std::size_t offset = lines.size() - split.Rest().size();
    while (!s.stopped) {
        // In a key nobody asked for, with no hex data going on, the lines up to the next key
        // line only tell whether hex data goes on; a blank line ends any, so when one comes
        // right before that key line, the lines before it need not be read at all.
        if (s.inKey && !s.inTarget && !s.hexGoesOn && offset >= readUpTo) {
            const NextKeyLine next = FindNextKeyLine(split.Rest());
            if (next.start == std::string_view::npos) {
                readUpTo = lines.size();
            } else if (next.afterBlankLine) {
                split.Skip(next.start);
            } else {
                readUpTo = offset + next.start;
            }
        }
        if (!split.Next(line)) {
            break;
        }
        offset = lines.size() - split.Rest().size();
        s.stopped = !s.Take(line);
    }
    return !s.stopped;
}

RegistryLookup RegistrySearch::Result(std::size_t index) const
{
    const State &s = *state_;
    RegistryLookup result;
    if (!s.headerSeen) {
        return result;
    }
    result.arch = s.arch;
    const Lookup &lookup = s.lookups.at(index);
    if (!lookup.found) {
        result.state = lookup.keyFound ? ValueState::NoValue : ValueState::NoKey;
    } else if (*lookup.found == ValueData::NotText) {
        result.state = ValueState::NotText;
    } else {
        result.state = ValueState::Text;
        result.text = Utf16ToUtf8(UpToNul(lookup.foundText));
    }
    return result;
}

RegistryLookup LookUpValue(std::string_view regText, std::string_view keyPath,
                           std::string_view valueName)
{
    const WantedValue wanted[] = {{keyPath, valueName}};
    RegistrySearch search(wanted);
    search.Take(regText);
    return search.Result(0);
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
