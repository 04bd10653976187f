// Confirms that the editor's own lookup finds the game's save folder in the invented prefix,
// so that the start-up measurement covers a lookup that succeeds, as a player's does, and
// that the registry reader decodes the generator's escapes as written. Then times the lookup
// in a home with 30 such prefixes spread over the Wine managers' folders, and in two big Steam
// homes: 1,000 Proton prefixes with registries of 2.5 MiB and 5,000 small ones, the game in
// the one that sorts last by name but was played last.

#include "bench/data/WinePrefix.h"
#include "tests/support/ManyPrefixes.h"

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
#include <tuple>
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

struct BigHomeTimes
{
    double firstFindMs = 0;
    double wholeMs = 0;
    bool found = false;
};

// Medians of a few runs: until the first find (what 読込 waits for) and to the end.
BigHomeTimes TimeBigHome(const fs::path &root, int prefixes, std::size_t registryBytes)
{
    const auto home = testing_support::MakeManyPrefixes(
        root / "home/.local/share/Steam/steamapps/compatdata", prefixes,
        testing_support::OtherProgramsRegistry(registryBytes));
    const gamefolder::Environment env{{}, QString::fromStdString((root / "home").string()), {}, {}};
    std::vector<double> first;
    std::vector<double> whole;
    bool found = true;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration time) {
        return std::chrono::duration<double, std::milli>(time).count();
    };
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        double firstMs = -1;
        const auto result = gamefolder::FindSaveFolders(env, {QStringLiteral("save.00?")},
                                                        [&](const gamefolder::SaveFolders &) {
                                                            if (firstMs < 0)
                                                                firstMs = ms(Clock::now() - start);
                                                        });
        whole.push_back(ms(Clock::now() - start));
        first.push_back(firstMs);
        found = found && result.found.size() == 1 &&
                fs::equivalent(result.start.toStdString(), home.saveFolder);
    }
    std::sort(first.begin(), first.end());
    std::sort(whole.begin(), whole.end());
    fs::remove_all(root);
    return {first[first.size() / 2], whole[whole.size() / 2], found};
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
    bool bigFound = true;
    for (const auto &[prefixes, bytes, label] :
         {std::tuple{1000, std::size_t{2560} * 1024, "1,000 prefixes of 2.5 MiB"},
          std::tuple{5000, std::size_t{16} * 1024, "5,000 small prefixes"}}) {
        const BigHomeTimes times = TimeBigHome(root / "big", prefixes, bytes);
        std::printf("bighome\t%s%s\t%.1f\t%.1f\n", label, times.found ? "" : ", game NOT found",
                    times.firstFindMs, times.wholeMs);
        bigFound = bigFound && times.found;
    }
    fs::remove_all(root);
    return folderFound && escapesRead && found == homePrefixes.size() && bigFound ? 0 : 1;
}
