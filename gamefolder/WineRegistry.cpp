#include "gamefolder/WineRegistry.h"

#include <QStringList>

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>

namespace gamefolder {

namespace {

constexpr std::string_view RegistryHeader = "WINE REGISTRY Version 2";
constexpr std::size_t npos = std::string_view::npos;

// isspace() in the C locale, as the loader skips blanks.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos = 0)
{
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos;
}

// Where the escaped text up to `end` ends, past it: no escape reads past a backslash or the
// (ASCII, non-digit) end, so `end` is escaped exactly when an odd run of backslashes precedes it.
std::optional<std::size_t> FindUnescapedEnd(std::string_view text, char end)
{
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(end, from);
        if (at == npos)
            return std::nullopt;
        std::size_t run = 0;
        while (run < at && text[at - run - 1] == '\\')
            ++run;
        if (run % 2 == 0)
            return at + 1;
        from = at + 1;
    }
}

// The escape after a backslash at text[pos]; returns where the text goes on. \x takes up to
// four hex digits, octal up to three; any other character stands for itself.
qsizetype ReadEscape(QStringView text, qsizetype pos, QString &out)
{
    static constexpr QStringView Letters = u"abefnrtv";
    static constexpr char16_t Controls[] = {u'\a', u'\b', u'\x1b', u'\f',
                                            u'\n', u'\r', u'\t',   u'\v'};
    static constexpr QStringView Digits = u"0123456789abcdefABCDEF";
    const QChar kind = text[pos];
    if (const qsizetype letter = Letters.indexOf(kind); letter >= 0) {
        out += QChar(Controls[letter]);
        return pos + 1;
    }
    const bool hex = kind == u'x';
    if (!hex && !Digits.first(8).contains(kind)) {
        out += kind;
        return pos + 1;
    }
    const QStringView digits = Digits.first(hex ? Digits.size() : 8);
    const qsizetype start = pos + (hex ? 1 : 0);
    qsizetype end = start;
    while (end < text.size() && end - start < (hex ? 4 : 3) && digits.contains(text[end]))
        ++end;
    const auto unit = text.sliced(start, end - start).toUShort(nullptr, hex ? 16 : 8);
    out += end == start ? QChar(u'x') : QChar(unit);
    return end;
}

// Escaped text up to the first unescaped `end`; nullopt when the text stops first. Raw bytes
// are UTF-8, so hand-edited files read right.
std::optional<QString> Unescape(std::string_view text, char end)
{
    const auto used = FindUnescapedEnd(text, end);
    if (!used)
        return std::nullopt;
    const QString raw = QString::fromUtf8(text.data(), static_cast<qsizetype>(*used - 1));
    QString out;
    for (qsizetype pos = 0; pos < raw.size(); ++pos) {
        if (raw[pos] == u'\\')
            pos = ReadEscape(raw, pos + 1, out) - 1;
        else
            out += raw[pos];
    }
    return out;
}

// A \x escape can write half a surrogate pair; such a half stands for U+FFFD.
QString WellFormed(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        if (pair)
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

// strtoul(…, 16) as the loader calls it; `text` is a copy that ends like a C string.
unsigned long ReadHexNumber(const std::string &text, std::size_t &pos)
{
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + pos, &end, 16);
    pos = static_cast<std::size_t>(end - text.c_str());
    return value;
}

// Whether a line of hex data ("01,02,ff,\") goes on to the next line, as the loader reads
// it. `data` starts at the first number.
bool HexDataContinues(const std::string &data)
{
    std::size_t pos = 0;
    while (pos < data.size() && std::isxdigit(static_cast<unsigned char>(data[pos]))) {
        if (ReadHexNumber(data, pos) > 0xff)
            return false;
        pos = SkipBlanks(data, pos);
        pos = SkipBlanks(data, pos < data.size() && data[pos] == ',' ? pos + 1 : pos);
    }
    pos = SkipBlanks(data, pos);
    return pos < data.size() && data[pos] == '\\';
}

struct DataForm
{
    enum Kind { String, Hex, Other } kind = Other; // dword: and unknown tags are Other
    std::size_t start = 0;                         // of the string's text or the hex numbers
    bool isText = false;                           // REG_SZ or REG_EXPAND_SZ
};

DataForm ReadDataForm(std::string_view data)
{
    static constexpr std::pair<std::string_view, bool> StringTags[] = {
        {"\"", true}, {"str:\"", true}, {"str(2):\"", true}, {"str(7):\"", false}};
    for (const auto &[tag, isText] : StringTags) {
        if (data.starts_with(tag))
            return {DataForm::String, tag.size(), isText};
    }
    std::size_t end = 4;
    if (data.starts_with("hex(")) // hex(<type>):
        ReadHexNumber(std::string(data), end);
    if (data.starts_with("hex:") || (end > 4 && data.substr(end).starts_with("):")))
        return {DataForm::Hex, data[3] == ':' ? 4 : end + 2, false};
    return {};
}

enum class KeyMatch { Other, Target, Below };

struct Lookup
{
    explicit Lookup(const WantedValue &wanted) : keyPath(wanted.keyPath), value(wanted.valueName) {}

    // The parts joined as the wineserver writes them, in lower case; empty unless all ASCII.
    // Qt's own byte operations: a loop of ours over each character costs more here.
    static QByteArray EscapedLower(const QString &keyPath)
    {
        QByteArray bytes = keyPath.toUtf8(); // as long as the text only when it is ASCII
        if (bytes.size() != keyPath.size())
            return {};
        if (bytes.startsWith('\\') || bytes.endsWith('\\') || bytes.contains("\\\\"))
            bytes = keyPath.split(u'\\', Qt::SkipEmptyParts).join(u'\\').toUtf8();
        return bytes.toLower().replace('\\', "\\\\");
    }

    // Most keys differ from the wanted one in a plain ASCII character early on, and the wanted
    // key itself is mostly written just as the wineserver escapes it: the bytes then tell at
    // once without decoding the line.
    std::optional<KeyMatch> MatchBytes(std::string_view path)
    {
        if (!escapedLower) // most texts that are not a registry have no key line
            escapedLower = EscapedLower(keyPath);
        const QByteArray &wanted = *escapedLower;
        const auto size = static_cast<std::size_t>(wanted.size());
        const std::size_t common = std::min(path.size(), size);
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        std::size_t i = 0;
        while (i < common && lower(path[i]) == wanted[i])
            ++i;
        if (size > 0 && i == path.size() && i == size)
            return KeyMatch::Target;
        if (i < common && wanted[i] != '\\' && path[i] != '\\' &&
            static_cast<unsigned char>(path[i]) < 0x80)
            return KeyMatch::Other;
        return std::nullopt;
    }

    // Split only when the bytes cannot tell, which most lookups never meet.
    KeyMatch MatchParts(const QStringList &keyParts)
    {
        if (!parts)
            parts = keyPath.split(u'\\', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < parts->size(); ++i) {
            if (i >= keyParts.size() || keyParts[i].compare((*parts)[i], Qt::CaseInsensitive) != 0)
                return KeyMatch::Other;
        }
        return keyParts.size() == parts->size() ? KeyMatch::Target : KeyMatch::Below;
    }

    QString keyPath;
    std::optional<QStringList> parts;
    std::optional<QByteArray> escapedLower; // made on first use; empty if not ASCII
    QString value;
    KeyMatch current = KeyMatch::Other;
    bool keyFound = false;
    std::optional<RegistryLookup> found;
};

// Where the next line that starts with "[" begins, and whether a blank line (or nothing)
// comes right before it: then no hex data can run on into it.
std::pair<std::size_t, bool> FindNextKeyLine(std::string_view text)
{
    const auto blankSince = [text](std::size_t pos) {
        while (pos > 0 && text[pos - 1] != '\n' && IsBlank(text[pos - 1]))
            --pos;
        return pos == 0 || text[pos - 1] == '\n' ? pos : npos;
    };
    for (std::size_t from = 0;;) {
        const std::size_t bracket = text.find('[', from);
        if (bracket == npos)
            return {npos, false};
        const std::size_t start = blankSince(bracket);
        if (start == 0)
            return {0, true};
        if (start != npos)
            return {start, blankSince(start - 1) != npos};
        from = bracket + 1;
    }
}

// The line at pos as the loader reads it (a C string, without "\r"), and where the next begins.
std::string_view ReadLine(std::string_view text, std::size_t &pos)
{
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line.substr(0, line.find('\0'));
}

class Loader
{
public:
    explicit Loader(std::span<const WantedValue> wanted) : lookups_(wanted.begin(), wanted.end()) {}

    void Run(std::string_view text)
    {
        std::size_t pos = 0;
        headerSeen_ = ReadLine(text, pos) == RegistryHeader;
        std::size_t readUpTo = 0; // below it lines are read one by one
        while (headerSeen_ && pos < text.size()) {
            if (inKey_ && !inTarget_ && !hexGoesOn_ && pos >= readUpTo) {
                const auto [next, afterBlank] = FindNextKeyLine(text.substr(pos));
                if (next == npos)
                    return;
                if (afterBlank)
                    pos += next;
                else
                    readUpTo = pos + next;
            }
            if (!Take(ReadLine(text, pos)))
                return;
        }
    }

    std::vector<RegistryLookup> Results() const
    {
        std::vector<RegistryLookup> results;
        results.reserve(lookups_.size());
        for (const Lookup &lookup : lookups_) {
            const ValueState missing = lookup.keyFound ? ValueState::NoValue : ValueState::NoKey;
            results.push_back(headerSeen_ ? lookup.found.value_or(RegistryLookup{missing, {}, {}})
                                          : RegistryLookup{});
            results.back().arch = headerSeen_ ? arch_ : RegistryArch::Unknown;
        }
        return results;
    }

private:
    // false once the loader would stop reading
    bool Take(std::string_view line)
    {
        if (hexGoesOn_) {
            hexGoesOn_ = HexDataContinues(std::string(line.substr(SkipBlanks(line))));
            return true;
        }
        line = line.substr(SkipBlanks(line));
        if (line.starts_with('['))
            TakeKeyLine(line.substr(1));
        else if ((line.starts_with('@') || line.starts_with('"')) && inKey_)
            TakeValueLine(line);
        else if (line.starts_with('#') && !inKey_)
            return ApplyGlobalOption(line);
        return true;
    }

    void TakeKeyLine(std::string_view afterBracket)
    {
        inTarget_ = false;
        const auto used = FindUnescapedEnd(afterBracket, ']');
        inKey_ = used.has_value();
        if (!inKey_)
            return;
        const std::string_view path = afterBracket.substr(0, *used - 1);
        std::optional<QString> decoded; // only when the bytes alone cannot tell
        const auto text = [&]() -> const QString & {
            if (!decoded)
                decoded = Unescape(afterBracket, ']');
            return *decoded;
        };
        // The wineserver refuses a path that starts with a separator.
        inKey_ = !path.starts_with('\\') || !text().startsWith(u'\\');
        if (!inKey_)
            return;
        std::optional<QStringList> parts;
        for (Lookup &lookup : lookups_) {
            const auto match = lookup.MatchBytes(path);
            if (!match && !parts)
                parts = text().split(u'\\', Qt::SkipEmptyParts);
            lookup.current = match ? *match : lookup.MatchParts(*parts);
            lookup.keyFound = lookup.keyFound || lookup.current != KeyMatch::Other;
            inTarget_ = inTarget_ || lookup.current == KeyMatch::Target;
        }
    }

    // Outside the wanted keys a value line matters only for whether hex data goes on.
    void TakeValueLine(std::string_view line)
    {
        std::size_t pos = 1;
        if (line.front() == '"') {
            const auto used = FindUnescapedEnd(line.substr(1), '"');
            if (!used)
                return; // a name that does not parse makes no value
            pos += *used;
        }
        pos = SkipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != '=')
            return;
        const std::string_view data = line.substr(SkipBlanks(line, pos + 1));
        const DataForm form = ReadDataForm(data);
        if (form.kind == DataForm::Hex)
            hexGoesOn_ = HexDataContinues(std::string(data.substr(form.start)));
        if (inTarget_)
            TakeTargetValue(line, data, form);
    }

    // A value set twice, in one block or in two spellings of the key, keeps the later data.
    void TakeTargetValue(std::string_view line, std::string_view data, const DataForm &form)
    {
        const QString name = line.front() == '@' ? QString() : *Unescape(line.substr(1), '"');
        RegistryLookup value{ValueState::NotText, {}, {}};
        const auto text = form.kind == DataForm::String && form.isText
                              ? Unescape(data.substr(form.start), '"')
                              : std::nullopt;
        if (text) {
            value.state = ValueState::Text;
            value.text = WellFormed(text->left(text->indexOf(QChar(u'\0'))));
        }
        for (Lookup &lookup : lookups_) {
            if (lookup.current == KeyMatch::Target &&
                name.compare(lookup.value, Qt::CaseInsensitive) == 0)
                lookup.found = value;
        }
    }

    // "#arch=" before the first key; an unknown or a second, different one stops the loader.
    bool ApplyGlobalOption(std::string_view option)
    {
        if (!option.starts_with("#arch="))
            return true;
        const std::string_view name = option.substr(6);
        const RegistryArch stated = name == "win32"   ? RegistryArch::Win32
                                    : name == "win64" ? RegistryArch::Win64
                                                      : RegistryArch::Unknown;
        if (arch_ == RegistryArch::Unknown)
            arch_ = stated;
        return stated != RegistryArch::Unknown && arch_ == stated;
    }

    std::vector<Lookup> lookups_;
    bool headerSeen_ = false;
    bool inKey_ = false;     // after a key line the loader accepted
    bool inTarget_ = false;  // ... that is one of the wanted keys
    bool hexGoesOn_ = false; // the next line is more hex data, whatever it holds
    RegistryArch arch_ = RegistryArch::Unknown;
};

} // namespace

std::vector<RegistryLookup> LookUpValues(std::string_view regText,
                                         std::span<const WantedValue> wanted)
{
    Loader loader(wanted);
    loader.Run(regText);
    return loader.Results();
}

RegistryLookup LookUpValue(std::string_view regText, const QString &keyPath,
                           const QString &valueName)
{
    const WantedValue wanted[] = {{keyPath, valueName}};
    return LookUpValues(regText, wanted).front();
}

} // namespace gamefolder
