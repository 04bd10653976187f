/*
 * Creates a uniquely named folder, hands out paths inside it and deletes the whole tree on
 * destruction. Write, MakeFolder and Link resolve their names through File and create parent
 * folders first, so tests need not prepare any. WriteText goes through Write, and Write through
 * WriteFile, so a failed write throws in each.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path &under)
{
    // mkdtemp makes the folder mode 0700 under a name nobody else can take.
    std::string pattern = (under / "zomar-test-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real path only
    // after this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error_code, remove_all reports failure without throwing a filesystem error out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::Write(const std::string &name, const Bytes &bytes) const
{
    auto file = File(name);
    std::filesystem::create_directories(file.parent_path());
    WriteFile(file, bytes);
    return file;
}

std::filesystem::path TempFolder::WriteText(const std::string &name, std::string_view text) const
{
    return Write(name, Bytes(text.begin(), text.end()));
}

std::filesystem::path TempFolder::MakeFolder(const std::string &name) const
{
    auto folder = File(name);
    std::filesystem::create_directories(folder);
    return folder;
}

void TempFolder::Link(const std::string &name, const std::filesystem::path &target) const
{
    const auto link = File(name);
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
}

void WriteFile(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error that shows only then is still seen by the check
    // below.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Bytes ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testing_support
