#pragma once
// A scratch folder for one test, removed with everything in it when the test ends.

#include <filesystem>
#include <string_view>

class TempTree
{
public:
    TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;
    ~TempTree();

    const std::filesystem::path &Root() const { return root_; }

    // Creates the folder and its parents; relative to the root.
    std::filesystem::path MakeFolder(std::string_view relative) const;
    std::filesystem::path WriteFile(std::string_view relative, std::string_view content) const;
    void Link(std::string_view relative, const std::filesystem::path &target) const;

private:
    std::filesystem::path root_;
};
