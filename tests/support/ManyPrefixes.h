#pragma once
// A home with thousands of Wine prefixes in one manager's folder, as a player with a large
// Steam library has them: every prefix but one holds another program's registry, one holds
// the game. The other prefixes share one registry file through hard links, so that a thousand
// registries of a few megabytes take the disk of one.

#include <filesystem>
#include <string>

namespace testing_support {

// The name Steam gives a game added as a non-Steam shortcut: ten digits, after every store
// game's id in name order.
inline constexpr std::string_view ShortcutPrefixName = "3735928559";

struct ManyPrefixes
{
    std::filesystem::path gamePrefix; // what the lookup must find
    std::filesystem::path saveFolder; // its save folder below drive_c
};

// A registry of about `bytes` in Wine's format: COM classes and services, no game key.
std::string OtherProgramsRegistry(std::size_t bytes);

// `count` prefixes below folder, each <id>/pfx as Proton keeps them: count - 1 with
// `otherRegistry`, written a month ago, and ShortcutPrefixName with the same registry plus
// the game's key at its end, written just now, as by the game played last.
ManyPrefixes MakeManyPrefixes(const std::filesystem::path &folder, int count,
                              const std::string &otherRegistry);

} // namespace testing_support
