#include "gamefolder/LauncherConfigs.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <yaml-cpp/yaml.h>

#include <optional>

namespace gamefolder {

namespace {

// One token of Valve's key-value text: a string (quoted with \-escapes, or bare), a brace, or
// nothing at the end. Comments (//) and conditions ([$WIN32]) are skipped.
class VdfTokens
{
public:
    explicit VdfTokens(const QByteArray &text) : text_(text) {}

    std::optional<QByteArray> Next(char &brace)
    {
        brace = '\0';
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/')
                SkipPast('\n');
            else if (c == '[')
                SkipPast(']');
            else if (QChar::isSpace(static_cast<unsigned char>(c)))
                ++pos_;
            else if (c == '{' || c == '}')
                return brace = text_[pos_++], QByteArray();
            else
                return c == '"' ? Quoted() : Bare();
        }
        return std::nullopt;
    }

private:
    void SkipPast(char end)
    {
        const qsizetype at = text_.indexOf(end, pos_);
        pos_ = at < 0 ? text_.size() : at + 1;
    }

    QByteArray Quoted()
    {
        QByteArray out;
        for (++pos_; pos_ < text_.size() && text_[pos_] != '"'; ++pos_) {
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
                const char escaped = text_[++pos_];
                out += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                out += text_[pos_];
            }
        }
        ++pos_;
        return out;
    }

    QByteArray Bare()
    {
        const qsizetype start = pos_;
        while (pos_ < text_.size() && !QChar::isSpace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != '{' && text_[pos_] != '}' && text_[pos_] != '"')
            ++pos_;
        return text_.mid(start, pos_ - start);
    }

    const QByteArray &text_;
    qsizetype pos_ = 0;
};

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
    VdfTokens tokens(vdf);
    std::optional<QByteArray> key;
    QList<QByteArray> sections; // the names of the open sections, outermost first
    char brace = '\0';
    while (const auto token = tokens.Next(brace)) {
        if (brace == '{') {
            sections << key.value_or(QByteArray());
            key.reset();
        } else if (brace == '}') {
            if (!sections.isEmpty())
                sections.removeLast();
            key.reset();
        } else if (!key) {
            key = *token;
        } else {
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
    try {
        const YAML::Node config = YAML::Load(yaml.toStdString());
        const YAML::Node prefix = config["game"]["prefix"];
        if (prefix.IsScalar())
            return QString::fromStdString(prefix.as<std::string>());
    } catch (const std::exception &) { // YAML::Exception, or a node of another shape
    }
    return {};
}

QStringList HeroicPrefixes(const QByteArray &json)
{
    QStringList prefixes;
    const QJsonObject games = QJsonDocument::fromJson(json).object();
    for (auto game = games.begin(); game != games.end(); ++game) {
        const QString prefix = game.value().toObject().value(u"winePrefix").toString();
        if (!prefix.isEmpty())
            prefixes << prefix;
    }
    return prefixes;
}

} // namespace gamefolder
