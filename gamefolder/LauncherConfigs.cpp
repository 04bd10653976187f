/*
 * Pulls the folders that Wine managers record out of the bytes of their settings files. Steam's
 * key-value text goes through a small tokenizer driven by a loop that tracks the open sections;
 * the YAML lookups hand a path of keys to YamlText, and the JSON ones walk Qt's parsed document.
 * The functions share no state and open no files. Paths come back as written, so the caller has to
 * expand a leading "~/" and deal with relative ones.
 */
#include "gamefolder/LauncherConfigs.h"

#include "gamefolder/YamlText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace gamefolder {

namespace {

// The token of Valve's key-value text at pos: a string (quoted with \-escapes, or bare) or,
// with `brace` set, "{" or "}"; nullopt at the end. Comments (//) and conditions ([$WIN32]) are
// skipped.
std::optional<QByteArray> NextVdfToken(const QByteArray &text, qsizetype &pos, bool &brace)
{
    const auto skipPast = [&](char end) {
        const qsizetype at = text.indexOf(end, pos);
        pos = at < 0 ? text.size() : at + 1;
    };
    const auto isSpace = [&] { return QChar::isSpace(static_cast<unsigned char>(text[pos])); };
    while (pos < text.size()) {
        if (QByteArrayView(text).sliced(pos).startsWith("//"))
            skipPast('\n');
        else if (text[pos] == '[')
            skipPast(']');
        else if (isSpace())
            ++pos;
        else
            break;
    }
    if (pos >= text.size())
        return std::nullopt;
    // True only for a bare brace: a quoted "{" comes out as a string with the flag false, so
    // callers must test the flag too.
    brace = text[pos] == '{' || text[pos] == '}';
    if (brace)
        return text.mid(pos++, 1);
    QByteArray out;
    const bool quoted = text[pos] == '"';
    for (pos += quoted ? 1 : 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quoted ? c == '"' : isSpace() || c == '{' || c == '}' || c == '"')
            break;
        // The quoted text D:\\Games yields D:\Games; a backslash in the very last byte has nothing
        // to escape and is kept.
        if (quoted && c == '\\' && pos + 1 < text.size()) {
            const char escaped = text[++pos];
            out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
        } else {
            out += c;
        }
    }
    // Steps over the closing quote. After an unterminated string this leaves pos one past the end,
    // which the next call's >= test still takes as the end.
    pos += quoted ? 1 : 0;
    return out;
}

bool IsNumber(const QByteArray &text)
{
    bool ok = false;
    text.toUInt(&ok);
    return ok;
}

} // namespace

QStringList SteamLibraryPaths(const QByteArray &vdf)
{
    QStringList paths;
    std::optional<QByteArray> key;
    QList<QByteArray> sections; // the names of the open sections, outermost first
    qsizetype pos = 0;
    bool brace = false;
    while (const auto token = NextVdfToken(vdf, pos, brace)) {
        if (brace && *token == "{") {
            // A "{" without a key still opens a section, under an empty name, so that its "}" does
            // not close an outer one.
            sections << key.value_or(QByteArray());
            key.reset();
        } else if (brace) {
            if (!sections.isEmpty())
                sections.removeLast();
            key.reset();
        } else if (!key) {
            key = *token;
        } else {
            // In "libraryfolders" { "0" { "path" "/mnt/a" } } the value sits two sections deep,
            // below the numeric "0"; in the older "libraryfolders" { "1" "/mnt/b" } it sits one
            // deep under a numeric key. Numeric keys nested deeper match neither test.
            const bool inEntry = sections.size() == 2 && IsNumber(sections[1]);
            if ((inEntry && key->compare("path", Qt::CaseInsensitive) == 0) ||
                (sections.size() == 1 && IsNumber(*key)))
                paths << QString::fromUtf8(*token);
            key.reset();
        }
    }
    return paths;
}

QString LutrisPrefix(const QByteArray &yaml)
{
    return YamlText(yaml, "game", "prefix");
}

QString LutrisExe(const QByteArray &yaml)
{
    return YamlText(yaml, "game", "exe");
}

QString LutrisGameFolder(const QByteArray &yaml)
{
    return YamlText(yaml, "system", "game_path");
}

QString BottlesCustomFolder(const QByteArray &yaml)
{
    return YamlText(yaml, "custom_bottles_path");
}

QString BottlesPlaceholderTarget(const QByteArray &yaml)
{
    return YamlText(yaml, "Path");
}

QStringList HeroicPrefixes(const QByteArray &json)
{
    QStringList prefixes;
    const QJsonObject games = QJsonDocument::fromJson(json).object();
    for (auto game = games.begin(); game != games.end(); ++game) {
        // An entry that is no object, or has no text under this key, becomes an empty string here
        // and is left out.
        const QString prefix = game.value().toObject().value(u"winePrefix").toString();
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    return prefixes;
}

QString HeroicPrefixFolder(const QByteArray &json)
{
    const QJsonObject settings =
        QJsonDocument::fromJson(json).object().value(u"defaultSettings").toObject();
    const QString folder = settings.value(u"defaultWinePrefixDir").toString();
    return !folder.isEmpty() ? folder : settings.value(u"defaultWinePrefix").toString();
}

QStringList FaugusPrefixes(const QByteArray &json)
{
    QStringList prefixes;
    const QJsonArray games = QJsonDocument::fromJson(json).array();
    for (const auto &game : games) {
        const QString prefix = game.toObject().value(u"prefix").toString();
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    return prefixes;
}

QString FaugusPrefixFolder(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object().value(u"default-prefix").toString();
}

} // namespace gamefolder
