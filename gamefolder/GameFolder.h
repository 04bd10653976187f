#pragma once
// Where the game keeps its saves: the folder "Path" of the game's App Paths key in a Wine
// prefix's registry, plus "\Data_S", in whichever prefix the player's manager keeps it.

#include "gamefolder/Prefixes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace gamefolder {

// The save folder when the prefix's registry names a folder whose Data_S subfolder exists.
// The registry is only read; one that does not parse, or a "Path" of another type than text,
// counts as no entry.
std::optional<QString> SaveFolderIn(const QString &prefix);

struct SaveFolders
{
    QString start;     // where the file dialog opens; empty when no prefix holds the game
    QStringList found; // every save folder found, `start` first
};

// The save folder of every prefix that holds the game. WINEPREFIX wins when it holds the game;
// otherwise the folder with the most recently modified file matching `patterns`, then the
// earlier source, then name order. A prefix reached several ways counts once.
SaveFolders FindSaveFolders(const Environment &env, const QStringList &patterns);

} // namespace gamefolder
