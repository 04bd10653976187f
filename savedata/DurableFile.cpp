/*
 * Carries a file from its temporary name to its final one. Commit moves it there once its bytes
 * are synced, and the destructor removes a temporary that never got that far. WriteDurably runs
 * the whole sequence.
 */
#include "savedata/DurableFile.h"

#include <cerrno>

namespace savedata {

namespace fs = std::filesystem;

DurableFile::DurableFile(FileLayer &files, const fs::path &temporary, fs::path final)
    : DurableFile(files, files.Create(temporary.c_str()), temporary, std::move(final))
{}

DurableFile::DurableFile(FileLayer &files, int fd, fs::path temporary, fs::path final)
    : files_(files), file_(files, fd), temporary_(std::move(temporary)), final_(std::move(final)),
      created_(fd >= 0)
{}

DurableFile::~DurableFile()
{
    if (!created_ || renamed_) // a name never made is another's
        return;
    // Close and Remove may overwrite the errno the caller is about to read.
    const int error = errno;
    if (file_.IsOpen())
        file_.Close();
    files_.Remove(temporary_.c_str());
    errno = error;
}

bool DurableFile::Commit()
{
    if (!file_.IsOpen())
        return false;
    const bool synced = file_.Sync();
    // Close runs even after a failed sync, so the sync's errno is kept over it.
    const int error = errno;
    if (!file_.Close() || !synced) {
        if (!synced)
            errno = error;
        return false;
    }
    if (files_.Rename(temporary_.c_str(), final_.c_str()) != 0)
        return false;
    renamed_ = true;
    const fs::path folder = final_.parent_path();
    // A bare name such as "x.tmp" has an empty parent, hence ".".
    return files_.SyncFolder(folder.empty() ? "." : folder.c_str()) == 0;
}

bool WriteDurably(FileLayer &files, const fs::path &temporary, const fs::path &final,
                  std::span<const std::uint8_t> bytes)
{
    // Create is exclusive: a leftover would fail it with EEXIST.
    files.Remove(temporary.c_str());
    DurableFile out(files, temporary, final);
    return out.IsOpen() && out.File().WriteAt(0, bytes) && out.Commit();
}

} // namespace savedata
