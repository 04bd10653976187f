/*
 * Finds the game's save folders across Wine prefixes by looking up the install path in each
 * prefix's registry. FindSaveFolders orders the candidate prefixes, drops repeats and passes the
 * rest to SaveFolderIn, which turns the registry text into a host path and confirms that the
 * directory exists. The hits are then ranked, and folders that coincide are merged, keeping the
 * best-ranked one.
 */
#include "gamefolder/GameFolder.h"

#include "gamefolder/BoundedFile.h"
#include "gamefolder/WindowsPath.h"
#include "gamefolder/WineRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace gamefolder {

namespace {

const QString AppPathsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE");
// Where a 32-bit installer wrote it in 64-bit prefixes that lack Wine's shared-key link.
const QString Wow64AppPathsKey = QStringLiteral(
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE");

std::optional<QString> GameFolderText(const QByteArray &registry)
{
    const WantedValue wanted[] = {{AppPathsKey, QStringLiteral("Path")},
                                  {Wow64AppPathsKey, QStringLiteral("Path")}};
    const auto found =
        LookUpValues(std::string_view(registry.constData(), registry.size()), wanted);
    // The Wow6432Node result counts only when the first key is absent from a win64 registry. A
    // first key that exists without a usable Path does not fall back to it.
    const RegistryLookup &lookup =
        found[0].state == ValueState::NoKey && found[0].arch == RegistryArch::Win64 ? found[1]
                                                                                    : found[0];
    if (lookup.state != ValueState::Text || lookup.text.isEmpty())
        return std::nullopt;
    return lookup.text;
}

QDateTime NewestSave(const QString &folder, const QStringList &patterns)
{
    // Starts out invalid, which Qt orders before valid times, so a folder with no matching file
    // counts as the oldest.
    QDateTime newest;
    const QFileInfoList saves = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden);
    for (const QFileInfo &save : saves)
        newest = std::max(newest, save.lastModified());
    return newest;
}

} // namespace

std::optional<QString> SaveFolderIn(const QString &prefix)
{
    const auto registry = ReadBoundedFile(prefix + QStringLiteral("/system.reg"));
    const auto folder = registry ? GameFolderText(*registry) : std::nullopt;
    auto saves =
        folder ? MapWindowsPath(prefix, *folder + QStringLiteral("\\Data_S")) : std::nullopt;
    if (!saves || !QFileInfo(*saves).isDir())
        return std::nullopt;
    return saves;
}

SaveFolders FindSaveFolders(const Environment &env, const QStringList &patterns)
{
    std::vector<Candidate> candidates = CandidatePrefixes(env);
    // Sorting has to precede the duplicate check below: of two candidates for one directory the
    // first is kept, and its source decides `forced`.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        return a.source != b.source ? a.source < b.source : a.prefix < b.prefix;
    });
    struct Found
    {
        QString folder;
        QDateTime newest;
        bool forced;
    };
    std::vector<Found> found;
    std::set<QString> seen;
    for (const Candidate &candidate : candidates) {
        // Empty for a path that does not exist. Otherwise symbolic links are resolved, so two
        // names of one prefix give the same key.
        const QString canonical = QFileInfo(candidate.prefix).canonicalFilePath();
        if (canonical.isEmpty() || !seen.insert(canonical).second)
            continue;
        if (const auto folder = SaveFolderIn(candidate.prefix)) {
            found.push_back(
                {*folder, NewestSave(*folder, patterns), candidate.source == Source::WinePrefix});
        }
    }
    // Stability matters here: folders with equal times, including those without a matching file,
    // keep the source and name order set above.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.forced != b.forced ? a.forced : a.newest > b.newest;
    });
    SaveFolders result;
    std::set<QString> shown; // two prefixes may reach one folder through a drive such as Z:
    for (const Found &folder : found) {
        if (shown.insert(QFileInfo(folder.folder).canonicalFilePath()).second)
            result.found << folder.folder;
    }
    // value(0) yields an empty string when nothing was found, so an empty list needs no separate
    // case.
    result.start = result.found.value(0);
    return result;
}

} // namespace gamefolder
