// Confirms that the editor's own lookup finds the game's save folder in the invented prefix,
// so that the start-up measurement covers a lookup that succeeds, as a player's does, and
// that the registry reader decodes the generator's escapes as written. Then times the lookup
// in a home with 30 such prefixes spread over the Wine managers' folders.

#include "bench/data/WinePrefix.h"

#include "gamefolder/BoundedFile.h"
#include "gamefolder/GameFolder.h"
#include "gamefolder/WineRegistry.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A value with quotes, backslashes, kana and an é followed by a hex digit (a padded \x).
bool EscapesReadBack(const fs::path &systemReg)
{
    const QByteArray text =
        gamefolder::ReadBoundedFile(QString::fromStdString(systemReg.string())).value_or("");
    const auto found = gamefolder::LookUpValue(
        std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
        QStringLiteral(R"(Software\Microsoft\Windows\CurrentVersion\App Paths\TSUKI.EXE)"),
        QStringLiteral("Path"));
    return found.text == QStringLiteral(R"(C:\ゲーム\"月"\Café1)");
}

double MedianLookupMs(const gamefolder::Environment &env, std::size_t &found)
{
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        const auto start = std::chrono::steady_clock::now();
        found = gamefolder::FindSaveFolders(env, {QStringLiteral("save.00?")}).found.size();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "zomar-prefix-check-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 2;
    const fs::path root = pattern;
    const bench::FakePrefix prefix = bench::MakeFakePrefix(root / "prefix");
    const gamefolder::Environment alone{QString::fromStdString(prefix.root.string()),
                                        QString::fromStdString(root.string()),
                                        {},
                                        {}};
    const QString start = gamefolder::FindSaveFolders(alone, {QStringLiteral("save.00?")}).start;
    const bool folderFound =
        !start.isEmpty() && fs::equivalent(start.toStdString(), prefix.saveFolder);
    const bool escapesRead = EscapesReadBack(prefix.root / "system.reg");
    std::printf("prefix\t%s\t%.2f\n",
                !folderFound   ? "the editor's lookup does NOT find the game's save folder"
                : !escapesRead ? "the editor's reader decodes its escapes differently"
                               : "the editor's lookup finds the game's save folder",
                static_cast<double>(prefix.registryBytes) / (1024.0 * 1024.0));

    const auto homePrefixes = bench::MakeManagerHome(root / "home");
    const gamefolder::Environment many{
        {}, QString::fromStdString((root / "home").string()), {}, {}};
    std::size_t found = 0;
    const double ms = MedianLookupMs(many, found);
    std::printf("lookup\t%zu prefixes, %zu with the game\t%.1f\n", homePrefixes.size(), found, ms);
    fs::remove_all(root);
    return folderFound && escapesRead && found == homePrefixes.size() ? 0 : 1;
}
