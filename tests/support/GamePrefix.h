#pragma once
// A Wine prefix as wineboot leaves it, with the game installed on its drive C:.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// Where the game is installed below drive_c unless a test says otherwise.
inline constexpr std::string_view GamesFolder = "Games/ZOMAR";

// C:\ and the folder below drive_c, as the registry names it.
std::string WindowsFolder(std::string_view gameFolder);

// Makes root/drive_c/<gameFolder>/Data_S, the C: drive link in dosdevices and system.reg
// holding `registry` (by default the game's App Paths key naming the folder), and returns the
// save folder below drive_c. Over an existing prefix it replaces the registry and the drive
// link and keeps every other file.
std::filesystem::path MakeGamePrefix(const std::filesystem::path &root,
                                     std::string_view gameFolder = GamesFolder);
std::filesystem::path MakeGamePrefix(const std::filesystem::path &root, std::string_view gameFolder,
                                     std::string_view registry);

} // namespace testing_support
