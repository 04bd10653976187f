#pragma once
// One open save file: whole transfers at fixed offsets, retried when short or interrupted.

#include "savedata/FileLayer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace savedata {

class SaveFile
{
public:
    // A save is opened for reading and writing; never created, never truncated.
    enum class Access { ReadWrite, ReadOnly };

    SaveFile(FileLayer &files, const std::string &path, Access access = Access::ReadWrite);
    // Takes over a descriptor the layer has opened (or -1).
    SaveFile(FileLayer &files, int fd) : files_(files), fd_(fd) {}
    ~SaveFile();
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    FileLayer &Files() const { return files_; }
    // A save file is a regular file that reaches at least to the Treasury's last byte.
    bool LooksLikeSave();
    // A regular file of any size; takes its size and time as LooksLikeSave does.
    bool IsRegular();
    // Size and modification time, as of the last LooksLikeSave() or IsRegular().
    std::uint64_t Size() const { return size_; }
    std::int64_t ModifiedNs() const { return modifiedNs_; }

    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into);
    // Reads up to into.size() bytes, fewer only at the end of the file; -1 on error.
    long long ReadSome(std::uint64_t offset, std::span<std::uint8_t> into);
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> from);
    // The next run of data at or after offset, as [start, end); past the last data both are
    // Size(). Unknown where holes are not known: then everything counts as data. Shrunk when
    // the file no longer reaches Size(): a copy must not take the missing end for a hole.
    struct DataRun
    {
        enum class Kind { Found, Unknown, Shrunk } kind;
        std::uint64_t start = 0, end = 0;
    };
    DataRun DataExtent(std::uint64_t offset);
    bool Truncate(std::uint64_t size);
    bool Sync();
    bool Lock();
    // The size now, without the checks of LooksLikeSave; nullopt when fstat fails.
    std::optional<std::uint64_t> CurrentSize();
    // Closes now; a failed close can lose a write, so it is reported.
    bool Close();

private:
    bool SeekTo(std::uint64_t offset);

    FileLayer &files_;
    int fd_;
    std::uint64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
};

// The whole of a regular file no larger than largest, read through the layer.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(FileLayer &files, const std::string &path,
                                                       std::uint64_t largest);

} // namespace savedata
