#include "gamefolder/Prefixes.h"

#include "gamefolder/BoundedFile.h"
#include "gamefolder/LauncherConfigs.h"

#include <QDir>
#include <QFileInfo>

#include <set>

#include <pwd.h>
#include <unistd.h>

namespace gamefolder {

namespace {

QString Absolute(const QString &path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// A folder below a base that may be unknown.
QString Below(const QString &base, QStringView below)
{
    return base.isEmpty() ? QString() : base + u'/' + below.toString();
}

// The folder's entries of the given kind, in name order, at most MaxPerRoot of them.
QStringList Entries(const QString &folder, QDir::Filters kind, const QStringList &patterns = {})
{
    if (folder.isEmpty())
        return {};
    QStringList names =
        QDir(folder).entryList(patterns, kind | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    names = names.mid(0, MaxPerRoot);
    for (QString &name : names)
        name = folder + u'/' + name;
    return names;
}

class Collector
{
public:
    explicit Collector(const Environment &env)
        : home_(Absolute(env.home)),
          data_(!Absolute(env.dataHome).isEmpty() ? Absolute(env.dataHome) : Home(".local/share")),
          config_(!Absolute(env.configHome).isEmpty() ? Absolute(env.configHome) : Home(".config"))
    {
        Add(Source::WinePrefix, Absolute(env.winePrefix));
        Add(Source::PlainWine, Home(".wine"));
        AddSteam();
        for (const QString &folder :
             {Below(data_, u"lutris/games"), Below(config_, u"lutris/games"),
              Home(".var/app/net.lutris.Lutris/data/lutris/games"),
              Home(".var/app/net.lutris.Lutris/config/lutris/games")}) {
            for (const QString &file : Entries(folder, QDir::Files, {QStringLiteral("*.yml")}))
                Add(Source::Lutris, Expand(LutrisPrefix(Read(file))));
        }
        for (const QString &root : {Below(data_, u"bottles/bottles"),
                                    Home(".var/app/com.usebottles.bottles/data/bottles/bottles")})
            AddAll(Source::Bottles, Entries(root, QDir::Dirs));
        AddHeroic();
        AddAll(Source::PlayOnLinux, Entries(Home(".PlayOnLinux/wineprefix"), QDir::Dirs));
        AddAll(Source::CrossOver, Entries(Home(".cxoffice"), QDir::Dirs));
        AddAll(Source::PortProton,
               Entries(Home(".local/share/PortWINE/PortProton/data/prefixes"), QDir::Dirs));
    }

    std::vector<Candidate> Take() { return std::move(found_); }

private:
    QString Home(const char *below) const { return Below(home_, QString::fromUtf8(below)); }

    QString Expand(const QString &path) const
    {
        return Absolute(path.startsWith(u"~/") && !home_.isEmpty() ? home_ + path.mid(1) : path);
    }

    static QByteArray Read(const QString &file) // an empty name opens nothing
    {
        return ReadBoundedFile(file).value_or(QByteArray());
    }

    void Add(Source source, const QString &prefix)
    {
        if (!prefix.isEmpty())
            found_.push_back({prefix, source});
    }

    void AddAll(Source source, const QStringList &prefixes)
    {
        for (const QString &prefix : prefixes)
            Add(source, prefix);
    }

    // Each library's own list names the others, usually itself among them.
    void AddSteam()
    {
        QStringList libraries;
        for (const QString &root :
             {Below(data_, u"Steam"), Home(".steam/steam"), Home(".steam/root"),
              Home(".var/app/com.valvesoftware.Steam/.local/share/Steam")}) {
            libraries << root;
            const QString list = Below(root, u"steamapps/libraryfolders.vdf");
            for (const QString &library : SteamLibraryPaths(Read(list)))
                libraries << Expand(library);
        }
        std::set<QString> seen;
        for (const QString &library : libraries) {
            const QString canonical = QFileInfo(library).canonicalFilePath();
            if (canonical.isEmpty() || !seen.insert(canonical).second)
                continue;
            for (const QString &game : Entries(library + "/steamapps/compatdata", QDir::Dirs))
                Add(Source::Steam, game + "/pfx");
        }
    }

    // A Proton-type prefix keeps its registry one folder down.
    void AddHeroic()
    {
        QStringList prefixes;
        for (const QString &folder :
             {Below(config_, u"heroic/GamesConfig"),
              Home(".var/app/com.heroicgameslauncher.hgl/config/heroic/GamesConfig")}) {
            for (const QString &file : Entries(folder, QDir::Files, {QStringLiteral("*.json")})) {
                for (const QString &prefix : HeroicPrefixes(Read(file)))
                    prefixes << Expand(prefix);
            }
        }
        prefixes << Entries(Home("Games/Heroic/Prefixes/default"), QDir::Dirs);
        for (const QString &prefix : prefixes)
            Add(Source::Heroic,
                QFileInfo::exists(prefix + "/pfx/system.reg") ? prefix + "/pfx" : prefix);
    }

    QString home_;
    QString data_;
    QString config_;
    std::vector<Candidate> found_;
};

} // namespace

QString ManagerName(Source source)
{
    switch (source) {
    case Source::WinePrefix:
        return QStringLiteral("WINEPREFIX");
    case Source::PlainWine:
        return QStringLiteral("Wine");
    case Source::Steam:
        return QStringLiteral("Steam (Proton)");
    case Source::Lutris:
        return QStringLiteral("Lutris");
    case Source::Bottles:
        return QStringLiteral("Bottles");
    case Source::Heroic:
        return QStringLiteral("Heroic");
    case Source::PlayOnLinux:
        return QStringLiteral("PlayOnLinux");
    case Source::CrossOver:
        return QStringLiteral("CrossOver");
    case Source::PortProton:
        return QStringLiteral("PortProton");
    }
    return {};
}

Environment ProcessEnvironment()
{
    Environment env{qEnvironmentVariable("WINEPREFIX"), qEnvironmentVariable("HOME"),
                    qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME")};
    if (env.home.isEmpty()) {
        const passwd *entry = ::getpwuid(::getuid());
        env.home = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    }
    return env;
}

std::vector<Candidate> CandidatePrefixes(const Environment &env)
{
    return Collector(env).Take();
}

} // namespace gamefolder
