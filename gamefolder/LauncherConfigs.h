#pragma once
// The settings files of Wine managers that name where their prefixes are. Any input is safe:
// what does not parse names nothing.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gamefolder {

// The libraries of Steam's steamapps/libraryfolders.vdf: the "path" of each numbered entry,
// or in the older form the numbered entries' own values.
QStringList SteamLibraryPaths(const QByteArray &vdf);

// game: → prefix: of a Lutris game config; empty when it has none.
QString LutrisPrefix(const QByteArray &yaml);

// winePrefix under each game's key of a Heroic GamesConfig/*.json.
QStringList HeroicPrefixes(const QByteArray &json);

} // namespace gamefolder
