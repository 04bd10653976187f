/*
 * Gathers the folders that may be Wine prefixes, each tagged with the manager it came from. The
 * environment gives the base folders; a Collector built from them walks each manager's known
 * folders and settings files within its constructor and hands the list over once. An unknown path
 * is an empty string throughout: the helpers pass it on or list nothing for it, and Add drops it
 * at the end. A listed folder need not exist or hold a registry, and duplicates stay in, so the
 * user of the list has to check both.
 */
#include "gamefolder/Prefixes.h"

#include "gamefolder/BoundedFile.h"
#include "gamefolder/LauncherConfigs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>

#include <pwd.h>
#include <unistd.h>

namespace gamefolder {

namespace {

// A relative path would depend on the process's current folder, so it counts as unknown and
// becomes empty. Cleaning also evens out spellings: "/a//b/../c/" becomes "/a/c".
QString Absolute(const QString &path)
{
    return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
}

// A folder below a base that may be unknown.
QString Below(const QString &base, QStringView below)
{
    return base.isEmpty() ? QString() : base + u'/' + below.toString();
}

// The folder's entries of the given kind, in name order.
QStringList Entries(const QString &folder, QDir::Filters kind, const QStringList &patterns = {})
{
    // QDir takes an empty name for the current folder, whose entries would then pass for prefixes.
    if (folder.isEmpty())
        return {};
    // Hidden is needed for names that start with a dot. Links to folders count as folders, which
    // the SteamTinkerLaunch lookup relies on.
    QStringList names =
        QDir(folder).entryList(patterns, kind | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (QString &name : names)
        name = folder + u'/' + name;
    return names;
}

// A Proton-type prefix keeps its registry one folder down; umu's pfx is a link back to the
// prefix itself, which is shown by its own name.
QString ProtonAware(const QString &prefix)
{
    const QString below = prefix + "/pfx";
    // Compared by canonical path, since the two spellings differ even when pfx links back. Without
    // a pfx the second test below fails and the prefix is returned as it came.
    const bool itself =
        QFileInfo(below).canonicalFilePath() == QFileInfo(prefix).canonicalFilePath();
    return !itself && QFileInfo::exists(below + "/system.reg") ? below : prefix;
}

// Where Lutris puts a game that names no prefix: the folder above drive_c of its program, as
// Lutris itself finds it, else the game's own folder below its games folder, named by the
// config's file name, <slug>-<time>.yml.
QStringList LutrisDefaults(const QString &config, const QByteArray &text, const QString &games)
{
    QStringList prefixes;
    const QString exe = LutrisExe(text);
    // "/home/u/Games/x/drive_c/game.exe" gives "/home/u/Games/x". An index of 0 would leave an
    // empty prefix and -1 means no drive_c, so both are passed over.
    const qsizetype drive = exe.indexOf(QStringLiteral("/drive_c/"));
    if (drive > 0)
        prefixes << exe.left(drive);
    QString slug = QFileInfo(config).completeBaseName();
    // Anchored at the end so that only the last number goes: "some-game-2-1700000000" becomes
    // "some-game-2". The guess from the slug is added even when the program's path already gave
    // one.
    static const QRegularExpression stamp(QStringLiteral("-[0-9]+$"));
    slug.remove(stamp);
    if (!games.isEmpty() && !slug.isEmpty())
        prefixes << games + u'/' + slug;
    return prefixes;
}

// Runs the whole search while it is being constructed and keeps the result until Take. The sources
// are added in the order of the Source enumerators, which CandidatePrefixes promises; a new one
// belongs at the matching place in the constructor.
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
        AddLutris();
        AddBottles();
        AddHeroic();
        const QString winetricks = Absolute(env.winePrefixes);
        AddAll(Source::Winetricks,
               Entries(!winetricks.isEmpty() ? winetricks : Below(data_, u"wineprefixes"),
                       QDir::Dirs));
        for (const QString &prefix : Entries(Home("Games/umu"), QDir::Dirs))
            Add(Source::Umu, ProtonAware(prefix)); // its pfx is a link back to itself
        AddFaugus();
        AddSteamTinkerLaunch();
        AddAll(Source::PlayOnLinux, Entries(Home(".PlayOnLinux/wineprefix"), QDir::Dirs));
        AddAll(Source::CrossOver, Entries(Home(".cxoffice"), QDir::Dirs));
        AddAll(Source::PortProton,
               Entries(Home(".local/share/PortWINE/PortProton/data/prefixes"), QDir::Dirs));
    }

    // Moves the list out, so a second call would return an empty one.
    std::vector<Candidate> Take() { return std::move(found_); }

private:
    QString Home(const char *below) const { return Below(home_, QString::fromUtf8(below)); }

    // "~/Games" becomes the home folder plus "/Games". With no known home, or for a form such as
    // "~name/x", the text stays relative and Absolute turns it into an empty path.
    QString Expand(const QString &path) const
    {
        return Absolute(path.startsWith(u"~/") && !home_.isEmpty() ? home_ + path.mid(1) : path);
    }

    static QByteArray Read(const QString &file) // an empty name opens nothing
    {
        return ReadBoundedFile(file).value_or(QByteArray());
    }

    // The one place that appends to found_. Dropping empty paths here lets the callers pass on
    // unknown bases and unset settings without a test of their own.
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

    // Each library's own list names the others, usually itself among them; Steam keeps the
    // list in steamapps/, newer clients a copy in config/.
    void AddSteam()
    {
        QStringList libraries;
        for (const QString &root : {Below(data_, u"Steam"), Home(".steam/steam"),
                                    Home(".steam/root"), Home(".steam/debian-installation"),
                                    Home(".var/app/com.valvesoftware.Steam/.local/share/Steam"),
                                    Home(".var/app/com.valvesoftware.Steam/data/Steam"),
                                    Home("snap/steam/common/.local/share/Steam")}) {
            // The root counts as a library itself, even when neither list can be read.
            libraries << root;
            for (const char16_t *list :
                 {u"steamapps/libraryfolders.vdf", u"config/libraryfolders.vdf"}) {
                for (const QString &library : SteamLibraryPaths(Read(Below(root, list))))
                    libraries << Expand(library);
            }
        }
        // Several roots are often links to one folder, and each list repeats the others'
        // libraries, so libraries are told apart by canonical path. The first spelling met is the
        // one kept for the prefixes.
        std::set<QString> seen;
        for (const QString &library : libraries) {
            const QString canonical = QFileInfo(library).canonicalFilePath();
            // A missing or unknown library has no canonical path. Skipping it also keeps an empty
            // one from turning into "/steamapps/compatdata" below.
            if (canonical.isEmpty() || !seen.insert(canonical).second)
                continue;
            for (const QString &game : Entries(library + "/steamapps/compatdata", QDir::Dirs))
                Add(Source::Steam, game + "/pfx");
        }
    }

    // Game configs name their prefix; one that names none gets Lutris's default, below the
    // games folder of its system.yml (~/Games unless changed).
    void AddLutris()
    {
        const QString flatpak = Home(".var/app/net.lutris.Lutris");
        for (const QString &root :
             {Below(data_, u"lutris"), Below(config_, u"lutris"), Below(flatpak, u"data/lutris"),
              Below(flatpak, u"config/lutris")}) {
            // Read afresh for each root, so a games folder set in one installation does not affect
            // the configs of another.
            const QString set = Expand(LutrisGameFolder(Read(Below(root, u"system.yml"))));
            const QString games = !set.isEmpty() ? set : Home("Games");
            for (const QString &file :
                 Entries(Below(root, u"games"), QDir::Files, {QStringLiteral("*.yml")})) {
                const QByteArray text = Read(file);
                const QString prefix = Expand(LutrisPrefix(text));
                if (!prefix.isEmpty())
                    Add(Source::Lutris, prefix);
                else
                    AddAll(Source::Lutris, LutrisDefaults(file, text, games));
            }
        }
    }

    // A bottle made in a place of its own leaves a placeholder.yml naming it in the bottles
    // folder, which data.yml's custom_bottles_path may move.
    void AddBottles()
    {
        for (const QString &base :
             {Below(data_, u"bottles"), Home(".var/app/com.usebottles.bottles/data/bottles")}) {
            // Tested here because the plain joins below would turn an empty base into paths at the
            // file system's root.
            if (base.isEmpty())
                continue;
            const QString custom = Expand(BottlesCustomFolder(Read(base + "/data.yml")));
            // Both folders are searched, as bottles may remain in the first after a custom one is
            // set; an unset custom folder lists nothing.
            for (const QString &root : {base + "/bottles", custom}) {
                for (const QString &bottle : Entries(root, QDir::Dirs)) {
                    const QString placeholder = bottle + "/placeholder.yml";
                    // A folder with a placeholder only points elsewhere, so it is never a
                    // candidate itself; if its file names no usable path, the target is empty and
                    // Add drops it.
                    const QString target = QFileInfo::exists(placeholder)
                                               ? Expand(BottlesPlaceholderTarget(Read(placeholder)))
                                               : bottle;
                    Add(Source::Bottles, target);
                }
            }
        }
    }

    // Prefixes named by game configs come first, then the entries of the default and configured
    // folders, which also finds prefixes that no config names. All of them go through ProtonAware,
    // since a Heroic game may run with Proton or plain Wine.
    void AddHeroic()
    {
        QStringList prefixes;
        QStringList folders{Home("Games/Heroic/Prefixes"), Home("Games/Heroic/Prefixes/default")};
        for (const QString &root :
             {Below(config_, u"heroic"), Home(".var/app/com.heroicgameslauncher.hgl/config/heroic"),
              Home("snap/heroic/current/.config/heroic")}) {
            for (const QString &file :
                 Entries(Below(root, u"GamesConfig"), QDir::Files, {QStringLiteral("*.json")})) {
                for (const QString &prefix : HeroicPrefixes(Read(file)))
                    prefixes << Expand(prefix);
            }
            folders << Expand(HeroicPrefixFolder(Read(Below(root, u"config.json"))));
        }
        for (const QString &folder : folders)
            prefixes << Entries(folder, QDir::Dirs);
        for (const QString &prefix : prefixes)
            Add(Source::Heroic, ProtonAware(prefix));
    }

    // games.json names each game's prefix (older versions kept it beside config.json); new
    // prefixes go to ~/Faugus or config.json's default-prefix.
    void AddFaugus()
    {
        const QString flatpak = Home(".var/app/io.github.Faugus.faugus-launcher");
        QStringList folders{Home("Faugus")};
        for (const QString &root :
             {Below(data_, u"faugus-launcher"), Below(config_, u"faugus-launcher"),
              Below(flatpak, u"data/faugus-launcher"), Below(flatpak, u"config/faugus-launcher")}) {
            for (const QString &prefix : FaugusPrefixes(Read(Below(root, u"games.json"))))
                Add(Source::Faugus, ProtonAware(Expand(prefix)));
            // Collected now and listed after the loop, so that the prefixes named by games.json
            // come before those merely found in a folder.
            folders << Expand(FaugusPrefixFolder(Read(Below(root, u"config.json"))));
        }
        for (const QString &folder : folders) {
            for (const QString &prefix : Entries(folder, QDir::Dirs))
                Add(Source::Faugus, ProtonAware(prefix));
        }
    }

    // Its compatdata folder links each game's title to the game's Steam prefix; the mod
    // managers it installs have prefixes of their own.
    void AddSteamTinkerLaunch()
    {
        for (const QString &root :
             {Below(config_, u"steamtinkerlaunch"),
              Home(".var/app/com.valvesoftware.Steam/.config/steamtinkerlaunch")}) {
            for (const QString &game : Entries(Below(root, u"compatdata"), QDir::Dirs))
                Add(Source::SteamTinkerLaunch, game + "/pfx");
            // These sit at fixed places and are added without a look at the disk.
            for (const char16_t *tool : {u"vortex/compatdata/pfx", u"mo2/compatdata/pfx"})
                Add(Source::SteamTinkerLaunch, Below(root, tool));
        }
    }

    // home_ must stay declared before data_ and config_: members are initialized in this order,
    // and the fallbacks of those two call Home, which reads home_.
    QString home_;
    QString data_;
    QString config_;
    std::vector<Candidate> found_;
};

} // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new Source without a name.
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
    case Source::Winetricks:
        return QStringLiteral("winetricks");
    case Source::Umu:
        return QStringLiteral("umu-launcher");
    case Source::Faugus:
        return QStringLiteral("Faugus Launcher");
    case Source::SteamTinkerLaunch:
        return QStringLiteral("SteamTinkerLaunch");
    case Source::PlayOnLinux:
        return QStringLiteral("PlayOnLinux");
    case Source::CrossOver:
        return QStringLiteral("CrossOver");
    case Source::PortProton:
        return QStringLiteral("PortProton");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

Environment ProcessEnvironment()
{
    // Filled by position, so the order must follow the fields of Environment; all are strings, and
    // a swap would still compile. An unset variable reads as empty text.
    Environment env{qEnvironmentVariable("WINEPREFIX"), qEnvironmentVariable("HOME"),
                    qEnvironmentVariable("XDG_DATA_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
                    qEnvironmentVariable("WINE_PREFIXES")};
    if (env.home.isEmpty()) {
        // The entry belongs to the C library and may be overwritten by a later lookup, so the
        // folder is copied out at once. It is null when the user has no entry, and home then stays
        // empty.
        const passwd *entry = ::getpwuid(::getuid());
        env.home = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    }
    return env;
}

// All the reading of folders and settings happens in the constructor call, so this takes as long
// as the disk does.
std::vector<Candidate> CandidatePrefixes(const Environment &env)
{
    return Collector(env).Take();
}

} // namespace gamefolder
