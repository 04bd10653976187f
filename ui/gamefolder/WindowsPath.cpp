/*
 * Maps a drive-letter path to an existing path below a Wine prefix. MapWindowsPath checks the
 * drive form, starts at the drive's entry in dosdevices and walks the parts from left to right,
 * each resolved path being the folder for the next part. ResolvePart tries the exact name first
 * and lists the folder only when that fails.
 */
#include "WindowsPath.h"

#include "WideText.h"

#include <string>
#include <system_error>
#include <vector>

namespace gamefolder {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The parts are views into path, which must outlive them. "\a\\b\" gives "a" and "b".
std::vector<std::string_view> SplitParts(std::string_view path)
{
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (end > pos) {
            parts.push_back(path.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    return parts;
}

// A NUL would cut the name short in system calls that take C strings.
bool IsAcceptablePart(std::string_view part)
{
    return part != "." && part != ".." && part.find('\0') == std::string_view::npos;
}

std::optional<std::string> FindCaseInsensitive(const fs::path &folder, std::string_view part)
{
    const std::u16string wanted = Utf8ToUtf16(part);
    std::optional<std::string> best;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::string name = entries->path().filename().string();
        // Names that are not valid UTF-8 are skipped, as their U+FFFD replacements could match a
        // different name.
        if (IsValidUtf8(name) && EqualsIgnoringCase(Utf8ToUtf16(name), wanted) &&
            (!best || name < *best)) {
            best = std::move(name);
        }
    }
    // A listing that fails midway gives no match at all, since an unread entry might have sorted
    // first.
    return error ? std::nullopt : best;
}

std::optional<fs::path> ResolvePart(const fs::path &folder, std::string_view part)
{
    std::error_code error;
    fs::path exact = folder / fs::path(part);
    // An error here counts as "not found" and leads to the folder listing.
    if (fs::exists(exact, error)) {
        return exact;
    }
    if (const auto match = FindCaseInsensitive(folder, part)) {
        return folder / *match;
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> MapWindowsPath(const fs::path &prefix, std::string_view windowsPath)
{
    if (windowsPath.size() < 2 || !IsAsciiLetter(windowsPath[0]) || windowsPath[1] != ':') {
        return std::nullopt;
    }
    const std::string_view rest = windowsPath.substr(2);
    if (!rest.empty() && !IsSeparator(rest.front())) {
        return std::nullopt; // "C:folder" is relative to the drive's current folder
    }
    // Setting bit 0x20 lowers the letter, "C" (0x43) to "c" (0x63); this relies on the letter
    // check above.
    const char drive[] = {static_cast<char>(windowsPath[0] | 0x20), ':', '\0'};
    fs::path current = prefix / "dosdevices" / drive;
    std::error_code error;
    if (!fs::is_directory(current, error)) {
        return std::nullopt;
    }
    // With no parts, as in "C:" or "C:\", the result is the drive folder itself.
    for (const std::string_view part : SplitParts(rest)) {
        if (!IsAcceptablePart(part)) {
            return std::nullopt;
        }
        auto next = ResolvePart(current, part);
        if (!next) {
            return std::nullopt;
        }
        current = std::move(*next);
    }
    return current;
}

} // namespace gamefolder
