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

// The key's last part, which the wineserver writes as plain ASCII at the end of the key's
// header line, right before its "]".
constexpr std::string_view GameKeyName = "zomar1.exe";

constexpr char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether the key line closed at `close` may name the game's key. The wineserver writes the
// key's last part as plain ASCII, so the bytes tell; a part with an escape in it (an odd run
// of backslashes, rare in real files) is left to the reader, as are separators at the end.
bool MayNameGameKey(std::string_view text, std::size_t close)
{
    std::size_t end = close;
    while (end > 0 && text[end - 1] == '\\')
        --end;
    if ((close - end) % 2 == 1)
        return true; // "\]" is no end of the key: let the reader see
    // An escape is a few bytes long: one further back than this cannot touch the name's end.
    constexpr std::size_t Reach = 64;
    const std::size_t floor = end > Reach ? end - Reach : 0;
    std::size_t start = end;
    while (start > floor && text[start - 1] != '[' && text[start - 1] != '\n') {
        if (text[start - 1] != '\\') {
            --start;
            continue;
        }
        std::size_t run = start;
        while (run > 0 && text[run - 1] == '\\')
            --run;
        if ((start - run) % 2 == 1)
            return true; // an escape in the last part
        break;           // a separator before it
    }
    constexpr std::size_t length = GameKeyName.size();
    if (end - start < length)
        return false;
    const std::string_view name = text.substr(end - length, length);
    return std::equal(name.begin(), name.end(), GameKeyName.begin(),
                      [](char a, char b) { return Folded(a) == b; });
}

// Whether any key's name may end in the game's key name, in any letter case. "]" ends the key
// lines and hardly occurs elsewhere, so this runs at the speed of memchr and never parses the
// registries of other games; the reader decides on what it lets through.
bool MayHoldGameKey(std::string_view text)
{
    for (std::size_t close = text.find(']'); close != std::string_view::npos;
         close = text.find(']', close + 1))
        if (MayNameGameKey(text, close))
            return true;
    return false;
}

std::optional<QString> GameFolderText(const QByteArray &registry)
{
    if (!MayHoldGameKey(std::string_view(registry.constData(), registry.size())))
        return std::nullopt;
    const WantedValue wanted[] = {{AppPathsKey, QStringLiteral("Path")},
                                  {Wow64AppPathsKey, QStringLiteral("Path")}};
    const auto found =
        LookUpValues(std::string_view(registry.constData(), registry.size()), wanted);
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

// A prefix to try, with its place in source and name order, which breaks ties.
struct Tried
{
    QString prefix;
    Source source;
    std::size_t order;
    QDateTime registryTime;
};

struct Found
{
    QString folder;
    QDateTime newestSave;
    Tried prefix;
};

// In source order, then name order; a prefix reached several ways keeps its first source.
std::vector<Tried> UniquePrefixes(std::vector<Candidate> candidates)
{
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto &a, const auto &b) {
        return a.source != b.source ? a.source < b.source : a.prefix < b.prefix;
    });
    std::vector<Tried> unique;
    std::set<QString> seen;
    for (Candidate &candidate : candidates) {
        const QString canonical = QFileInfo(candidate.prefix).canonicalFilePath();
        if (canonical.isEmpty() || !seen.insert(canonical).second)
            continue;
        unique.push_back({std::move(candidate.prefix), candidate.source, unique.size(), {}});
    }
    return unique;
}

// WINEPREFIX first, then the registry the wineserver wrote last, which is the prefix played last.
std::vector<Tried> InTrialOrder(std::vector<Tried> prefixes)
{
    for (Tried &prefix : prefixes)
        prefix.registryTime =
            QFileInfo(prefix.prefix + QStringLiteral("/system.reg")).lastModified();
    std::stable_sort(prefixes.begin(), prefixes.end(), [](const Tried &a, const Tried &b) {
        const bool aForced = a.source == Source::WinePrefix;
        const bool bForced = b.source == Source::WinePrefix;
        return aForced != bForced ? aForced : a.registryTime > b.registryTime;
    });
    return prefixes;
}

// The winner rule over the folders found so far; one folder reached from two prefixes (through
// a drive such as Z:) counts once.
SaveFolders Ranked(std::vector<Found> found)
{
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        const bool aForced = a.prefix.source == Source::WinePrefix;
        const bool bForced = b.prefix.source == Source::WinePrefix;
        if (aForced != bForced)
            return aForced;
        if (a.newestSave != b.newestSave)
            return a.newestSave > b.newestSave;
        return a.prefix.order < b.prefix.order;
    });
    SaveFolders result;
    std::set<QString> shown;
    for (const Found &folder : found) {
        if (!shown.insert(QFileInfo(folder.folder).canonicalFilePath()).second)
            continue;
        result.found << folder.folder;
        result.finds.push_back({folder.folder, ManagerName(folder.prefix.source)});
    }
    result.start = result.found.value(0);
    return result;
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

SaveFolders FindSaveFolders(const Environment &env, const QStringList &patterns,
                            const FindProgress &progress)
{
    std::vector<Tried> tried = InTrialOrder(UniquePrefixes(CandidatePrefixes(env)));
    std::vector<Found> found;
    SaveFolders result;
    for (const Tried &prefix : tried) {
        const auto folder = SaveFolderIn(prefix.prefix);
        if (!folder)
            continue;
        found.push_back({*folder, NewestSave(*folder, patterns), prefix});
        result = Ranked(found);
        if (progress)
            progress(result);
    }
    return result;
}

} // namespace gamefolder
