// Confirms that the editor's own lookup finds the game's save folder in the invented prefix,
// so that the start-up measurement covers a lookup that succeeds, as a player's does.

#include "WinePrefix.h"

#include <GameFolder.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main()
{
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "zomar-prefix-check-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const fs::path root = pattern;
    const bench::FakePrefix prefix = bench::MakeFakePrefix(root / "prefix");
    const auto found = gamefolder::FindSaveFolder({prefix.root.string(), root.string()});
    const bool ok = found && fs::equivalent(*found, prefix.saveFolder);
    std::printf("prefix\t%s\t%.2f\n", ok ? "found" : "not found",
                static_cast<double>(prefix.registryBytes) / (1024.0 * 1024.0));
    fs::remove_all(root);
    return ok ? 0 : 1;
}
