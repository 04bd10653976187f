/*
 * Lays out a Wine prefix on disk: the save folder, the drive link and system.reg. The two-argument
 * call only renders a registry text naming the game's folder, then hands over to the other
 * overload, which does the disk work.
 */
#include "tests/support/GamePrefix.h"

#include "tests/support/RegistryText.h"
#include "tests/support/TempFolder.h"

#include <algorithm>

namespace testing_support {

std::string WindowsFolder(std::string_view gameFolder)
{
    std::string folder = "C:\\" + std::string(gameFolder);
    std::replace(folder.begin(), folder.end(), '/', '\\');
    return folder;
}

std::filesystem::path MakeGamePrefix(const std::filesystem::path &root, std::string_view gameFolder)
{
    return MakeGamePrefix(root, gameFolder,
                          reg::GameRegistry(reg::Ascii(WindowsFolder(gameFolder))));
}

std::filesystem::path MakeGamePrefix(const std::filesystem::path &root, std::string_view gameFolder,
                                     std::string_view registry)
{
    namespace fs = std::filesystem;
    fs::path saves = root / "drive_c" / gameFolder / "Data_S";
    fs::create_directories(saves);
    fs::create_directories(root / "dosdevices");
    const fs::path drive = root / "dosdevices" / "c:";
    // Creating a symlink fails if the name exists, so an earlier link goes first. Removing it
    // leaves drive_c untouched, and a missing link is no error.
    fs::remove(drive);
    fs::create_directory_symlink("../drive_c", drive);
    WriteFile(root / "system.reg", Bytes(registry.begin(), registry.end()));
    return saves;
}

} // namespace testing_support
