#pragma once
// A file that appears under its name whole or not at all, also across a power cut: written
// under a temporary name, fsynced, renamed over the final name, and then the folder fsynced.
// The one way the editor writes its own files: backups, the backup index, journal records.

#include "savedata/FileLayer.h"
#include "savedata/SaveFile.h"

#include <filesystem>
#include <span>

namespace savedata {

class DurableFile
{
public:
    // Creates the temporary file; IsOpen() is false, errno set, when it cannot be made.
    DurableFile(FileLayer &files, const std::filesystem::path &temporary,
                std::filesystem::path final);
    // Takes over the temporary file the layer has just created (or -1).
    DurableFile(FileLayer &files, int fd, std::filesystem::path temporary,
                std::filesystem::path final);
    // Until Commit has renamed it, the temporary file goes again; errno is kept.
    ~DurableFile();
    DurableFile(const DurableFile &) = delete;
    DurableFile &operator=(const DurableFile &) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    SaveFile &File() { return file_; }
    const std::filesystem::path &Final() const { return final_; }
    // fsync, close, the rename over the final name, the folder's fsync: the name only once the
    // bytes are on the disk, and the call returns only once the name is. errno from the call
    // that failed; a failed folder fsync leaves the file under its final name.
    bool Commit();

private:
    FileLayer &files_;
    SaveFile file_;
    std::filesystem::path temporary_, final_;
    bool created_ = false;
    bool renamed_ = false;
};

// The bytes as the whole file at final. A temporary file a stopped earlier run left is removed
// first: the caller holds the lock that makes the name its own.
bool WriteDurably(FileLayer &files, const std::filesystem::path &temporary,
                  const std::filesystem::path &final, std::span<const std::uint8_t> bytes);

} // namespace savedata
