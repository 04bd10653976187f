#pragma once
// One open save file: whole transfers at fixed offsets, retried when short or interrupted.

#include "FileLayer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace savedata {

class SaveFile
{
public:
    // A save is opened for reading and writing; never created, never truncated.
    enum class Access { ReadWrite, ReadOnly };

    SaveFile(FileLayer &files, const std::string &path, Access access = Access::ReadWrite);
    ~SaveFile();
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // A save file is a regular file that reaches at least to the Treasury's last byte.
    bool LooksLikeSave();
    // Size and modification time, as of the last LooksLikeSave().
    std::uint64_t Size() const { return size_; }
    std::int64_t ModifiedNs() const { return modifiedNs_; }

    bool ReadAt(std::uint64_t offset, std::span<std::uint8_t> into);
    // Reads up to into.size() bytes, fewer only at the end of the file; -1 on error.
    long long ReadSome(std::uint64_t offset, std::span<std::uint8_t> into);
    bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> from);
    // The next run of data at or after offset, as [start, end); past the last data both are
    // Size(). nullopt where holes are not known: then everything counts as data.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> DataExtent(std::uint64_t offset);
    bool Sync();
    // Closes now; a failed close can lose a write, so it is reported.
    bool Close();

private:
    bool SeekTo(std::uint64_t offset);

    FileLayer &files_;
    int fd_;
    std::uint64_t size_ = 0;
    std::int64_t modifiedNs_ = 0;
};

} // namespace savedata
