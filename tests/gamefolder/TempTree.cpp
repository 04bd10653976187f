/*
 * Makes a uniquely named folder under the system's temporary path and builds folders, files and
 * links below it for a test.
 */
#include "TempTree.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "gamefolder-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so only afterwards does pattern hold the
    // real path.
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
}

TempTree::~TempTree()
{
    // With an error_code remove_all reports failure instead of throwing, which in a destructor
    // would end the process.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

fs::path TempTree::MakeFolder(std::string_view relative) const
{
    fs::path folder = root_ / relative;
    fs::create_directories(folder);
    return folder;
}

fs::path TempTree::WriteFile(std::string_view relative, std::string_view content) const
{
    fs::path file = root_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
}

void TempTree::Link(std::string_view relative, const fs::path &target) const
{
    const fs::path link = root_ / relative;
    fs::create_directories(link.parent_path());
    // The target is stored as given, so a relative one resolves from the link's own folder.
    fs::create_symlink(target, link);
}
