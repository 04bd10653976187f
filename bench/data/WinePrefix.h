#pragma once
// An invented Wine prefix: a few MB of system.reg in Wine's own file format with the game's
// App Paths key somewhere inside, a C: drive link and the game's save folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct FakePrefix
{
    std::filesystem::path root;       // what WINEPREFIX names
    std::filesystem::path saveFolder; // drive_c/.../Data_S, reached through dosdevices/c:
    std::uintmax_t registryBytes = 0; // size of system.reg as written
};

inline constexpr std::size_t DefaultRegistryBytes = 4 * 1024 * 1024;

// The game's installation folder as the registry's "Path" value holds it.
inline constexpr std::string_view GameFolderWindowsPath = R"(C:\Program Files\ZOMAR)";

// Builds the prefix under root, which must not exist yet.
FakePrefix MakeFakePrefix(const std::filesystem::path &root,
                          std::size_t registryBytes = DefaultRegistryBytes,
                          std::uint32_t seed = 1573);

// A home whose Wine managers' folders (~/.wine, Steam, Bottles, Heroic, PlayOnLinux,
// CrossOver, PortProton) hold `count` such prefixes, each with the game.
std::vector<FakePrefix> MakeManagerHome(const std::filesystem::path &home, int count = 30);

// The registry file alone, as text; exposed for the prefix's own sanity check.
std::string MakeSystemReg(std::size_t approximateBytes, std::uint32_t seed);

} // namespace bench
