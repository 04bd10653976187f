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
// game: → exe: of a Lutris game config; empty when it has none.
QString LutrisExe(const QByteArray &yaml);
// system: → game_path: of Lutris's system.yml, the folder new games go to; empty when unset.
QString LutrisGameFolder(const QByteArray &yaml);

// custom_bottles_path of Bottles' data.yml: the folder that holds the bottles instead of its
// own; empty when unset.
QString BottlesCustomFolder(const QByteArray &yaml);
// Path of the placeholder.yml that Bottles leaves in its bottles folder for a bottle made
// elsewhere; empty when it names none.
QString BottlesPlaceholderTarget(const QByteArray &yaml);

// winePrefix under each game's key of a Heroic GamesConfig/*.json.
QStringList HeroicPrefixes(const QByteArray &json);
// defaultSettings → defaultWinePrefixDir (or the older defaultWinePrefix) of Heroic's
// config.json: the folder of its new games' prefixes; empty when unset.
QString HeroicPrefixFolder(const QByteArray &json);

// "prefix" of each game in Faugus Launcher's games.json, a list of games.
QStringList FaugusPrefixes(const QByteArray &json);
// "default-prefix" of Faugus Launcher's config.json: the folder of its prefixes.
QString FaugusPrefixFolder(const QByteArray &json);

} // namespace gamefolder
