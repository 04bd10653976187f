// fuzz_registry: any system.reg text, through the registry lookup and the mapping of the
// game folder's Windows path onto a scratch prefix whose folders the input shapes; the same
// bytes also go through the Wine managers' settings readers (Steam's VDF, Lutris's YAML,
// Heroic's JSON), which must take anything.
//
// The input is the file's text followed by one byte, read from its end, that says how
// much of the folder tree named by "Path" to build and in which letter case. Where the
// whole tree exists the save folder must be found, exactly there; anywhere else, nothing.

#include "fuzz/FuzzSupport.h"

#include "gamefolder/GameFolder.h"
#include "gamefolder/LauncherConfigs.h"
#include "gamefolder/WindowsPath.h"
#include "gamefolder/WineRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace gamefolder;

constexpr std::string_view AppPathsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";
constexpr std::string_view Wow64AppPathsKey =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";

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

bool MakeFolder(const fs::path &folder)
{
    std::error_code error;
    return fs::create_directory(folder, error) && !error;
}

// Builds what the shape asks for of "X:\a\b\Data_S" under the prefix and returns where the
// save folder is when all of it was built; nullopt when the path cannot lead anywhere.
std::optional<fs::path> BuildTree(const fs::path &prefix, std::string_view windowsPath,
                                  const TreeShape &shape)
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
    FUZZ_CHECK(MakeFolder(prefix / "dosdevices") && MakeFolder(driveFolder));
    std::error_code error;
    if (shape.driveLink)
        fs::create_directory_symlink(fs::path("..") / driveFolder.filename(),
                                     prefix / "dosdevices" / drive, error);
    FUZZ_CHECK(!error);

    fs::path real = driveFolder; // shown with the drive link resolved
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string name = Respelt(parts[k], shape);
        if (shape.nearMisses)
            MakeFolder(real / (name + "~"));
        const bool last = k + 1 == parts.size();
        if (last && !shape.saveFolder) {
            if (shape.saveIsFile)
                fuzzing::WriteWholeFile(real / name, {});
            return std::nullopt;
        }
        if (!MakeFolder(real / name))
            return std::nullopt; // a name too long for the file system, say
        real /= name;
    }
    if (!shape.driveLink)
        return std::nullopt;
    return real;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const TreeShape shape = TreeShape::FromByte(input.ConsumeIntegral<std::uint8_t>());
    const std::string regText = input.ConsumeRemainingBytesAsString();

    const fs::path prefix = fs::path(fuzzing::ScratchFolder()) / "prefix";
    fuzzing::EmptyFolder(fuzzing::ScratchFolder());
    FUZZ_CHECK(MakeFolder(prefix));
    const fs::path regFile = prefix / "system.reg";
    fuzzing::WriteWholeFile(
        regFile, {reinterpret_cast<const std::uint8_t *>(regText.data()), regText.size()});

    const std::optional<std::string> folderText = GameFolderText(regText);
    std::optional<fs::path> expected;
    if (folderText)
        expected = BuildTree(prefix, *folderText + "\\Data_S", shape);

    const std::optional<QString> found = SaveFolderIn(Q(prefix));
    FUZZ_CHECK(found == (expected ? std::optional(Q(*expected)) : std::nullopt));
    if (expected) {
        // The game folder itself maps to the save folder's parent.
        FUZZ_CHECK(MapWindowsPath(Q(prefix), QString::fromStdString(*folderText)) ==
                   Q(expected->parent_path()));
    }
    const QByteArray bytes(regText.data(), static_cast<qsizetype>(regText.size()));
    for (const QString &library : SteamLibraryPaths(bytes))
        FUZZ_CHECK(library.size() <= bytes.size());
    FUZZ_CHECK(LutrisPrefix(bytes).size() <= bytes.size());
    FUZZ_CHECK(HeroicPrefixes(bytes).size() <= bytes.size());
    // The registry file is only ever read.
    const std::vector<std::uint8_t> after = fuzzing::ReadWholeFile(regFile);
    FUZZ_CHECK(std::string(after.begin(), after.end()) == regText);
    return 0;
}
