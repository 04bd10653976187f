#pragma once
// Where the game keeps its saves: the folder "Path" of the game's App Paths key in the Wine
// prefix's registry, plus "\Data_S".

#include "WindowsPath.h"

#include <filesystem>
#include <optional>
#include <string>

namespace gamefolder {

// The variables that locate the prefix; an empty string stands for an unset variable.
struct Environment
{
    std::string winePrefix; // WINEPREFIX
    std::string home;       // HOME
};

// From the process environment; HOME falls back to the user's home in the password database.
Environment ProcessEnvironment();

// WINEPREFIX when it is an absolute path, otherwise $HOME/.wine (HOME must be absolute too).
std::optional<std::filesystem::path> WinePrefix(const Environment &env);

// The save folder when the game's registry entry names a folder whose Data_S subfolder exists;
// nullopt otherwise. The registry file is only read. A "Path" of another type than text, or a
// registry file that does not parse, counts as no entry: the editor then simply starts its
// file dialog without a folder.
std::optional<std::filesystem::path> FindSaveFolder(const Environment &env);

} // namespace gamefolder
