#pragma once
// A private folder under the system's temporary folder, removed with everything in it when the
// test ends. Plain C++; the Qt tests take its paths through TestSave.h.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

class TempFolder
{
public:
    TempFolder();
    // Under another folder than the system's temporary one, such as a tmpfs.
    explicit TempFolder(const std::filesystem::path &under);
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path File(const std::string &name) const { return path_ / name; }
    // Writes a new file (or replaces one) at a path relative to the folder, making the folders
    // above it, and returns its path.
    std::filesystem::path Write(const std::string &name, const Bytes &bytes) const;
    std::filesystem::path WriteText(const std::string &name, std::string_view text) const;
    // The folder and those above it, relative to the folder.
    std::filesystem::path MakeFolder(const std::string &name) const;
    // A symbolic link at a relative path, making the folders above it.
    void Link(const std::string &name, const std::filesystem::path &target) const;

private:
    std::filesystem::path path_;
};

// Throws when the file cannot be written whole.
void WriteFile(const std::filesystem::path &path, const Bytes &bytes);
// Empty when the file cannot be read.
Bytes ReadFile(const std::filesystem::path &path);

} // namespace testing_support
