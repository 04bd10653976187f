#pragma once
// Where the Wine managers keep their prefixes, read from their folders and settings files.

#include <QString>

#include <vector>

namespace gamefolder {

// The variables that locate the prefixes; an empty text stands for an unset variable.
struct Environment
{
    QString winePrefix;     // WINEPREFIX
    QString home;           // HOME
    QString dataHome;       // XDG_DATA_HOME
    QString configHome;     // XDG_CONFIG_HOME
    QString winePrefixes{}; // WINE_PREFIXES, where winetricks keeps its prefixes
};

// From the process environment; HOME falls back to the user's home in the password database.
Environment ProcessEnvironment();

// The sources, one per manager, in the order that breaks a tie between them.
enum class Source {
    WinePrefix,
    PlainWine,
    Steam,
    Lutris,
    Bottles,
    Heroic,
    Winetricks,
    Umu,
    Faugus,
    SteamTinkerLaunch,
    PlayOnLinux,
    CrossOver,
    PortProton,
};

// The manager's name as the player knows it, such as "Steam (Proton)".
QString ManagerName(Source source);

struct Candidate
{
    QString prefix;
    Source source;
};

// Only known depths are looked at, never deeper; every entry of each folder there.
// Every prefix that the environment, the managers' folders and their settings name, in source
// order and name order within a source; the same prefix may come several times.
std::vector<Candidate> CandidatePrefixes(const Environment &env);

} // namespace gamefolder
