#pragma once
// Where the game keeps its saves: the folder "Path" of the game's App Paths key in a Wine
// prefix's registry, plus "\Data_S", in whichever prefix the player's manager keeps it.

#include "gamefolder/Prefixes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gamefolder {

// The save folder when the prefix's registry names a folder whose Data_S subfolder exists.
// The registry is only read; one that does not parse, or a "Path" of another type than text,
// counts as no entry.
std::optional<QString> SaveFolderIn(const QString &prefix);

// One save folder and the manager whose prefix holds it.
struct Find
{
    QString folder;
    QString manager; // ManagerName of its source, such as "Steam (Proton)" or "Bottles"
};

struct SaveFolders
{
    QString start;             // where the file dialog opens; empty when no prefix holds the game
    QStringList found;         // every save folder found, `start` first
    std::vector<Find> finds{}; // the same folders in the same order, each with its manager
};

// Called on the lookup's thread with the folders found so far, ranked, after each new find.
using FindProgress = std::function<void(const SaveFolders &)>;

// The save folder of every prefix that holds the game. WINEPREFIX wins when it holds the game;
// otherwise the folder with the most recently modified file matching `patterns`, then the
// earlier source, then name order. A prefix reached several ways counts once, for its earliest
// source. Prefixes are tried WINEPREFIX first, then by their registry's age, newest first, so
// that the one played last is found early on a home with thousands of them.
SaveFolders FindSaveFolders(const Environment &env, const QStringList &patterns,
                            const FindProgress &progress = {});

} // namespace gamefolder
