/*
 * Writes the bytes of a backup into a save, either the one it came from or another file. Both
 * entry points read the version whole before anything is written, then hand it to WriteWholeSave;
 * only an export to a new path goes through CreateWith. Refusals and failures travel back in the
 * WriteResult.
 */
#include "savedata/Restore.h"

#include "savedata/History.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SaveFile.h"
#include "savedata/SavePipeline.h"
#include "savedata/UnfinishedSave.h"

#include <cerrno>

namespace savedata {

namespace {

// The version's bytes, whole; nullopt with the refusal otherwise.
std::optional<VersionBytes> WholeVersion(const std::string &backupPath, FileLayer &files,
                                         WriteResult &refused)
{
    // A missing version must be ruled out before its size is looked at. The lower limit is 0x4BA4
    // + 4 = 19368 bytes; refused is set only when nullopt is returned.
    std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        refused = Refused(msg::VersionNotASave);
    else if (!version->Whole() || version->size > LargestWholeWrite)
        refused = Refused(msg::VersionNotASave, msg::why::TooLarge);
    else
        return version;
    return std::nullopt;
}

WriteResult CreateWith(FileLayer &files, const std::string &target,
                       std::span<const std::uint8_t> bytes)
{
    const auto failed = [&](bool created) {
        // Copied before Remove, which may itself change errno and hide the real reason.
        const int reason = errno;
        if (created)
            files.Remove(target.c_str());
        return Refused(msg::ExportFailed, ReasonFor(reason));
    };
    SaveFile out(files, files.Create(target.c_str()));
    // Nothing was created here, so whatever is at target must not be removed.
    if (!out.IsOpen())
        return failed(false);
    // Stops at the first call that fails, leaving its errno for the message, and the partial file
    // is removed.
    if (!out.WriteAt(0, bytes) || !out.Sync() || !out.Close())
        return failed(true);
    const std::string folder = std::filesystem::path(target).parent_path().string();
    // Makes the new name durable as well as the bytes. A bare file name has an empty parent path,
    // which stands for the current folder.
    if (files.SyncFolder(folder.empty() ? "." : folder.c_str()) != 0)
        return failed(false); // written, but its name could still be lost
    WriteResult exported;
    exported.outcome = SaveOutcome::Written;
    exported.message = msg::Exported;
    return exported;
}

} // namespace

WriteResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                           const BackupPolicy &backup, FileLayer &files)
{
    WriteResult result;
    if (const std::optional<VersionBytes> version = WholeVersion(backupPath, files, result)) {
        // Every byte written comes from the copy just read. Over a save left unfinished, the
        // state before that save stays the one a stopped restore offers back.
        const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, savePath, backup);
        // The record is passed as a pointer into open, which must therefore outlive this call.
        result =
            WriteWholeSave(files, savePath, version->bytes, backup, open ? &open->record : nullptr);
        // Only success gets the new message; a failure keeps the one WriteWholeSave gave.
        if (result)
            result.message = msg::Restored;
    }
    // Set last because the assignment above replaces the whole result; a refused version gets it
    // too.
    result.backupOrigin = BackupOrigin::BeforeRestore;
    return result;
}

WriteResult ExportVersion(const std::string &backupPath, const std::string &target,
                          const BackupPolicy &backup, FileLayer &files)
{
    WriteResult result;
    if (const std::optional<VersionBytes> version = WholeVersion(backupPath, files, result)) {
        // With no file at target there is no earlier state to back up, so the pipeline is skipped.
        if (KindOf(files, target) == 0) {
            result = CreateWith(files, target, version->bytes);
        } else {
            // To the file replaced, this is a write like a 書込.
            const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, target, backup);
            result = WriteWholeSave(files, target, version->bytes, backup,
                                    open ? &open->record : nullptr, BackupOrigin::BeforeSave);
            if (result)
                result.message = msg::Exported;
        }
    }
    // Covers the refused and newly created cases too, which do not set it themselves.
    result.backupOrigin = BackupOrigin::BeforeSave;
    return result;
}

} // namespace savedata
