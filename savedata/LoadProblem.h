#pragma once
// Why a path that the load refused could not be loaded, in the player's words.

#include <cstdint>
#include <string>

namespace savedata {

enum class FileKind {
    Missing,
    Regular,
    Folder,
    Pipe,
    Socket,
    Device,
    DanglingLink,
    FolderClosed, // a folder on the way may not be entered
    Unknown
};

// What the file system says of a path, gathered without opening it.
struct PathFacts
{
    FileKind kind = FileKind::Unknown;
    std::uint64_t size = 0;
    bool readable = false;
    bool writable = false;
    bool readOnlyFileSystem = false;
};

PathFacts ExaminePath(const std::string &path);

// One sentence in Japanese (UTF-8) for the informative line under the refusal, naming the
// file; the load opens the file for reading and writing, so both rights are needed.
std::string DescribeLoadProblem(const std::string &fileName, const PathFacts &facts);
std::string DescribeLoadProblem(const std::string &path);

} // namespace savedata
