// Confirms that the editor's own lookup finds the game's save folder in the invented prefix,
// so that the start-up measurement covers a lookup that succeeds, as a player's does, and
// that the registry reader decodes the generator's escapes as written.

#include "WinePrefix.h"

#include <GameFolder.h>
#include <WineRegistry.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A value with quotes, backslashes, kana and an é followed by a hex digit (a padded \x).
bool EscapesReadBack(const fs::path &systemReg)
{
    const auto path = gamefolder::ReadStringValue(
        ReadText(systemReg), R"(Software\Microsoft\Windows\CurrentVersion\App Paths\TSUKI.EXE)",
        "Path");
    return path == R"(C:\ゲーム\"月"\Café1)";
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "zomar-prefix-check-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const fs::path root = pattern;
    const bench::FakePrefix prefix = bench::MakeFakePrefix(root / "prefix");
    const auto found = gamefolder::FindSaveFolder({prefix.root.string(), root.string()});
    const bool folderFound = found && fs::equivalent(*found, prefix.saveFolder);
    const bool escapesRead = EscapesReadBack(prefix.root / "system.reg");
    std::printf("prefix\t%s\t%.2f\n",
                !folderFound   ? "the editor's lookup does NOT find the game's save folder"
                : !escapesRead ? "the editor's reader decodes its escapes differently"
                               : "the editor's lookup finds the game's save folder",
                static_cast<double>(prefix.registryBytes) / (1024.0 * 1024.0));
    fs::remove_all(root);
    return folderFound && escapesRead ? 0 : 1;
}
