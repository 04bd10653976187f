/*
 * Works from the environment to the game's save folder on the host. The Wine prefix comes first,
 * then its system.reg is searched for the game's folder, and that text plus the subfolder is
 * mapped to a host path. A step that finds nothing ends the chain with nullopt.
 */
#include "GameFolder.h"

#include "RegistryFile.h"
#include "WineRegistry.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace gamefolder {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view AppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";
// Where a 32-bit installer wrote it in 64-bit prefixes that lack Wine's shared-key link.
constexpr std::string_view Wow64AppPathsKey =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";
constexpr std::string_view FolderValue = "Path";
constexpr std::string_view SaveSubfolder = "\\Data_S";

std::string EnvironmentValue(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string PasswordDatabaseHome()
{
    // getpwuid returns null when the user has no entry; that becomes an empty string, as for an
    // unset variable.
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Both spellings of the key in one pass over the file.
std::optional<std::string> GameFolderText(const fs::path &systemReg)
{
    // The order matters: Result(0) and Result(1) below refer to it.
    static constexpr WantedValue Wanted[] = {{AppPathsKey, FolderValue},
                                             {Wow64AppPathsKey, FolderValue}};
    RegistrySearch search(Wanted);
    if (!ReadRegistryText(systemReg, [&](std::string_view lines) { return search.Take(lines); })) {
        return std::nullopt;
    }
    RegistryLookup lookup = search.Result(0);
    // The second spelling counts only if the first key is absent in a 64-bit registry; a first key
    // without a usable value does not fall through to it.
    if (lookup.state == ValueState::NoKey && lookup.arch == RegistryArch::Win64) {
        lookup = search.Result(1);
    }
    if (lookup.state != ValueState::Text || lookup.text.empty()) {
        return std::nullopt;
    }
    return std::move(lookup.text);
}

} // namespace

Environment ProcessEnvironment()
{
    Environment env{EnvironmentValue("WINEPREFIX"), EnvironmentValue("HOME")};
    if (env.home.empty()) {
        env.home = PasswordDatabaseHome();
    }
    return env;
}

std::optional<fs::path> WinePrefix(const Environment &env)
{
    const fs::path prefix(env.winePrefix);
    // An empty path is not absolute, so an unset WINEPREFIX also falls through to HOME.
    if (prefix.is_absolute()) {
        return prefix;
    }
    const fs::path home(env.home);
    if (home.is_absolute()) {
        return home / ".wine";
    }
    return std::nullopt;
}

std::optional<fs::path> FindSaveFolder(const Environment &env)
{
    const auto prefix = WinePrefix(env);
    if (!prefix) {
        return std::nullopt;
    }
    const auto folder = GameFolderText(*prefix / "system.reg");
    if (!folder) {
        return std::nullopt;
    }
    // The suffix is added in Windows form before mapping: "C:\GAME" becomes "C:\GAME\Data_S".
    auto saves = MapWindowsPath(*prefix, *folder + std::string(SaveSubfolder));
    std::error_code error;
    // With the error_code overload, a failed check yields false instead of throwing.
    if (!saves || !fs::is_directory(*saves, error)) {
        return std::nullopt;
    }
    return saves;
}

} // namespace gamefolder
