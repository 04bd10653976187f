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

std::optional<VersionBytes> WholeVersion(const std::string &backupPath, FileLayer &files,
                                         RestoreResult &refused)
{
    std::optional<VersionBytes> version = ReadVersion(backupPath, files);
    if (!version || version->size < MinimumFileSize)
        refused = {false, msg::VersionNotASave, {}, {}, false};
    else if (!version->Whole() || version->size > LargestWholeWrite)
        refused = {false, msg::VersionNotASave, msg::why::TooLarge, {}, false};
    else
        return version;
    return std::nullopt;
}

RestoreResult CreateWith(FileLayer &files, const std::string &target,
                         std::span<const std::uint8_t> bytes)
{
    const auto failed = [&](bool created) {
        const int reason = errno;
        if (created)
            files.Remove(target.c_str());
        return RestoreResult{false, msg::ExportFailed, ReasonFor(reason), {}, false};
    };
    SaveFile out(files, files.Create(target.c_str()));
    if (!out.IsOpen())
        return failed(false);
    if (!out.WriteAt(0, bytes) || !out.Sync() || !out.Close())
        return failed(true);
    const std::string folder = std::filesystem::path(target).parent_path().string();
    if (files.SyncFolder(folder.empty() ? "." : folder.c_str()) != 0)
        return failed(false); // written, but its name could still be lost
    return {true, msg::Exported, {}, {}, false};
}

} // namespace

RestoreResult RestoreVersion(const std::string &savePath, const std::string &backupPath,
                             const BackupPolicy &backup, FileLayer &files)
{
    RestoreResult refused;
    const std::optional<VersionBytes> version = WholeVersion(backupPath, files, refused);
    if (!version)
        return refused;
    // Every byte written comes from the copy just read. Over a save left unfinished, the
    // state before that save stays the one a stopped restore offers back.
    const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, savePath, backup);
    const PipelineResult written =
        WriteWholeSave(files, savePath, version->bytes, backup, open ? &open->record : nullptr);
    if (!written)
        return {false, written.message, written.reason, written.backup, written.unfinished};
    return {true, msg::Restored, {}, written.backup, false};
}

RestoreResult ExportVersion(const std::string &backupPath, const std::string &target,
                            const BackupPolicy &backup, FileLayer &files)
{
    RestoreResult refused;
    const std::optional<VersionBytes> version = WholeVersion(backupPath, files, refused);
    if (!version)
        return refused;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return CreateWith(files, target, version->bytes);
    // To the file replaced, this is a write like a 書込.
    const std::optional<UnfinishedSave> open = FindUnfinishedSave(files, target, backup);
    const PipelineResult written =
        WriteWholeSave(files, target, version->bytes, backup, open ? &open->record : nullptr,
                       BackupOrigin::BeforeSave);
    if (!written)
        return {false, written.message, written.reason, written.backup, written.unfinished};
    return {true, msg::Exported, {}, written.backup, false};
}

} // namespace savedata
