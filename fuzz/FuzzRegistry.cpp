// fuzz_registry: any system.reg text, through the registry lookup and the mapping of the
// game folder's Windows path onto a scratch prefix whose folders the input shapes. A text that
// is not a registry file also goes through one of the Wine managers' settings readers (Steam's
// VDF, Lutris's YAML, Heroic's JSON), which must take anything.
//
// The input is the text followed by one byte, read from its end. For a registry file it says
// how much of the folder tree named by "Path" to build and in which letter case: where the
// whole tree exists the save folder must be found, exactly there; anywhere else, nothing. For
// any other text it picks the settings reader.

#include "fuzz/FuzzSupport.h"

#include "gamefolder/GameFolder.h"
#include "gamefolder/LauncherConfigs.h"
#include "gamefolder/WindowsPath.h"
#include "gamefolder/WineRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gamefolder;

constexpr std::string_view AppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";
constexpr std::string_view Wow64AppPathsKey =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";

// What every registry file starts with; the lookup itself still reads every input.
constexpr std::string_view RegistryHeader = "WINE REGISTRY Version 2";

// Deeper paths are not built; looking them up must still come to nothing.
constexpr std::size_t MaxBuiltParts = 24;

struct TreeShape
{
    bool driveLink;  // dosdevices/<x>: exists
    bool saveFolder; // the last part, Data_S, exists as a folder
    bool saveIsFile; // ... or else as a plain file
    bool otherCase;  // folders are spelt in other letter cases than the registry's
    bool nearMisses; // each folder has a sibling whose name is one character longer
    unsigned caseBits;

    static TreeShape FromByte(std::uint8_t b)
    {
        return {(b & 0x01) == 0, (b & 0x02) == 0, (b & 0x04) != 0,
                (b & 0x08) != 0, (b & 0x10) != 0, static_cast<unsigned>(b >> 5)};
    }
};

// The one lookup; text stops at its first NUL, as a C string reader would see it.
RegistryLookup CheckedLookUp(std::string_view regText, std::string_view key)
{
    RegistryLookup lookup =
        LookUpValue(regText, QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                    QStringLiteral("Path"));
    FUZZ_CHECK(lookup.state == ValueState::Text || lookup.text.isEmpty());
    FUZZ_CHECK(!lookup.text.contains(QChar(u'\0')));
    return lookup;
}

std::optional<std::string> GameFolderText(std::string_view regText)
{
    RegistryLookup lookup = CheckedLookUp(regText, AppPathsKey);
    if (lookup.state == ValueState::NoKey && lookup.arch == RegistryArch::Win64)
        lookup = CheckedLookUp(regText, Wow64AppPathsKey);
    if (lookup.state != ValueState::Text || lookup.text.isEmpty())
        return std::nullopt;
    return lookup.text.toStdString();
}

QString Q(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::vector<std::string> PathParts(std::string_view path)
{
    std::vector<std::string> parts(1);
    for (const char c : path) {
        if (!IsSeparator(c))
            parts.back() += c;
        else if (!parts.back().empty())
            parts.emplace_back();
    }
    if (parts.back().empty())
        parts.pop_back();
    return parts;
}

std::string Respelt(std::string name, const TreeShape &shape)
{
    if (!shape.otherCase)
        return name;
    for (std::size_t k = 0; k < name.size(); ++k) {
        char &c = name[k];
        const bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (isLetter && ((shape.caseBits >> (k % 3)) & 1u))
            c = static_cast<char>(c ^ 0x20);
    }
    return name;
}

// The folders, links and files made for one input's tree, remembered so that the next tree
// can take their place without listing the prefix.
class ScratchTree
{
public:
    // Removes what the last tree made, newest first; each must go as it was made, since the
    // code under test only ever reads.
    void Clear()
    {
        for (auto made = made_.rbegin(); made != made_.rend(); ++made)
            FUZZ_CHECK(
                (made->second ? ::rmdir(made->first.c_str()) : ::unlink(made->first.c_str())) == 0);
        made_.clear();
    }

    bool MakeFolder(const fs::path &folder)
    {
        return Made(folder, true, ::mkdir(folder.c_str(), 0755));
    }

    bool MakeLink(const fs::path &target, const fs::path &link)
    {
        return Made(link, false, ::symlink(target.c_str(), link.c_str()));
    }

    bool MakeFile(const fs::path &file)
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return Made(file, false, fd < 0 ? fd : ::close(fd));
    }

private:
    bool Made(const fs::path &path, bool isFolder, int result)
    {
        if (result == 0)
            made_.emplace_back(path.string(), isFolder);
        return result == 0;
    }

    std::vector<std::pair<std::string, bool>> made_; // path, and whether it is a folder
};

// Builds what the shape asks for of "X:\a\b\Data_S" under the prefix and returns where the
// save folder is when all of it was built; nullopt when the path cannot lead anywhere.
std::optional<fs::path> BuildTree(ScratchTree &tree, const fs::path &prefix,
                                  std::string_view windowsPath, const TreeShape &shape)
{
    const bool letter = windowsPath.size() >= 2 &&
                        ((windowsPath[0] | 0x20) >= 'a' && (windowsPath[0] | 0x20) <= 'z') &&
                        windowsPath[1] == ':';
    if (!letter || (windowsPath.size() > 2 && !IsSeparator(windowsPath[2])))
        return std::nullopt; // no drive, or relative to the drive's current folder
    const std::vector<std::string> parts = PathParts(windowsPath.substr(2));
    if (parts.size() > MaxBuiltParts)
        return std::nullopt;
    for (const std::string &part : parts) {
        if (part == "." || part == "..")
            return std::nullopt; // would lead out of the drive
    }

    const std::string drive{static_cast<char>(windowsPath[0] | 0x20), ':'};
    const fs::path driveFolder = prefix / ("drive_" + drive.substr(0, 1));
    FUZZ_CHECK(tree.MakeFolder(prefix / "dosdevices") && tree.MakeFolder(driveFolder));
    if (shape.driveLink)
        FUZZ_CHECK(
            tree.MakeLink(fs::path("..") / driveFolder.filename(), prefix / "dosdevices" / drive));

    fs::path real = driveFolder; // shown with the drive link resolved
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string name = Respelt(parts[k], shape);
        if (shape.nearMisses)
            tree.MakeFolder(real / (name + "~"));
        const bool last = k + 1 == parts.size();
        if (last && !shape.saveFolder) {
            if (shape.saveIsFile)
                tree.MakeFile(real / name);
            return std::nullopt;
        }
        if (!tree.MakeFolder(real / name))
            return std::nullopt; // a name too long for the file system, say
        real /= name;
    }
    if (!shape.driveLink)
        return std::nullopt;
    return real;
}

// The prefix with its system.reg, made once: removing and making folders cost more than the
// code under test. Each input rewrites the file in place, and the tree only when it asks for
// another one; the code under test only reads, so a tree kept is the tree built.
class ScratchPrefix
{
public:
    ScratchPrefix()
        : path_(fs::path(fuzzing::ScratchFolder()) / "prefix"), registry_(path_ / "system.reg")
    {
        FUZZ_CHECK(::mkdir(path_.c_str(), 0755) == 0);
        fd_ = ::open(registry_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        FUZZ_CHECK(fd_ >= 0);
    }
    ScratchPrefix(const ScratchPrefix &) = delete;
    ScratchPrefix &operator=(const ScratchPrefix &) = delete;

    const fs::path &path() const { return path_; }

    void WriteRegistry(std::string_view text)
    {
        FUZZ_CHECK(::ftruncate(fd_, 0) == 0);
        FUZZ_CHECK(::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()));
    }

    // Still the file written, holding the same bytes.
    bool RegistryHolds(std::string_view text)
    {
        struct stat byName = {};
        struct stat byHandle = {};
        if (::stat(registry_.c_str(), &byName) != 0 || ::fstat(fd_, &byHandle) != 0 ||
            byName.st_ino != byHandle.st_ino || byName.st_size != static_cast<off_t>(text.size()))
            return false;
        readBack_.resize(text.size() + 1);
        return ::pread(fd_, readBack_.data(), readBack_.size(), 0) ==
                   static_cast<ssize_t>(text.size()) &&
               std::string_view(readBack_.data(), text.size()) == text;
    }

    // The save folder the input's tree holds, built unless the last input asked for the same.
    std::optional<fs::path> Tree(const std::optional<std::string> &folderText, std::uint8_t shape)
    {
        if (built_ && built_->first == folderText && built_->second == shape)
            return expected_;
        tree_.Clear();
        expected_ = folderText ? BuildTree(tree_, path_, *folderText + "\\Data_S",
                                           TreeShape::FromByte(shape))
                               : std::nullopt;
        built_.emplace(folderText, shape);
        return expected_;
    }

private:
    fs::path path_;
    fs::path registry_;
    int fd_ = -1;
    std::vector<char> readBack_;
    ScratchTree tree_;
    std::optional<std::pair<std::optional<std::string>, std::uint8_t>> built_;
    std::optional<fs::path> expected_;
};

// One reader per input: the YAML reader alone costs several times the registry's lookup.
void CheckSettingsReader(const std::string &text, std::uint8_t pick)
{
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    switch (pick % 5) {
    case 0:
        for (const QString &library : SteamLibraryPaths(bytes))
            FUZZ_CHECK(library.size() <= bytes.size());
        break;
    case 1:
        FUZZ_CHECK(LutrisPrefix(bytes).size() <= bytes.size());
        break;
    case 2:
        FUZZ_CHECK(gamefolder::BottlesPlaceholderTarget(bytes).size() <= bytes.size());
        break;
    case 3:
        for (const QString &prefix : gamefolder::FaugusPrefixes(bytes))
            FUZZ_CHECK(prefix.size() <= bytes.size());
        break;
    default:
        FUZZ_CHECK(HeroicPrefixes(bytes).size() <= bytes.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static ScratchPrefix prefix;
    FuzzedDataProvider input(data, size);
    const auto shape = input.ConsumeIntegral<std::uint8_t>();
    const std::string regText = input.ConsumeRemainingBytesAsString();
    prefix.WriteRegistry(regText);

    const std::optional<std::string> folderText = GameFolderText(regText);
    const std::optional<fs::path> expected = prefix.Tree(folderText, shape);

    const std::optional<QString> found = SaveFolderIn(Q(prefix.path()));
    FUZZ_CHECK(found == (expected ? std::optional(Q(*expected)) : std::nullopt));
    if (expected) {
        // The game folder itself maps to the save folder's parent.
        FUZZ_CHECK(MapWindowsPath(Q(prefix.path()), QString::fromStdString(*folderText)) ==
                   Q(expected->parent_path()));
    }
    if (!regText.starts_with(RegistryHeader))
        CheckSettingsReader(regText, shape);
    // The registry file is only ever read.
    FUZZ_CHECK(prefix.RegistryHolds(regText));
    return 0;
}
