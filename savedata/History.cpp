/*
 * Lists a save's backup copies, reads one into memory and judges whether it is fit to use.
 * ReadVersion's result, or its nullopt, goes to CheckCopy together with the digest from the index,
 * if there is one. The CopyCheck that comes back is turned into words by CheckMark and
 * CheckReason.
 */
#include "savedata/History.h"

#include "savedata/Backup.h"
#include "savedata/Layout.h"
#include "savedata/Messages.h"
#include "savedata/SaveCheck.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <string_view>

namespace savedata {

namespace fs = std::filesystem;

std::vector<BackupVersion> ListBackups(const fs::path &folder, const std::string &savePath,
                                       FileLayer &files)
{
    const std::vector<fs::path> copies = BackupsOf(savePath, BackupPolicy{folder}, files);
    std::vector<BackupVersion> versions;
    // Oldest first by name, which sorts by time and counter.
    for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
        const auto made = CopyMadeAt(copy->filename().string());
        struct stat info
        {};
        // StatPath does not follow links, so a link among the copies is left out, as is a name
        // that gives no time.
        if (made && files.StatPath(copy->c_str(), info) == 0 && S_ISREG(info.st_mode))
            versions.push_back({*copy, *made, static_cast<std::uint64_t>(info.st_size)});
    }
    return versions;
}

std::optional<VersionBytes> ReadVersion(const std::string &path, FileLayer &files)
{
    SaveFile file(files, path, SaveFile::Access::ReadOnly);
    if (!file.IsOpen())
        return std::nullopt;
    file.LooksLikeSave(); // only for the size: a short file is compared too
    VersionBytes version;
    version.size = file.Size();
    // Memory stays bounded by LargestCompared while size keeps the file's real length, so a longer
    // file can still be told from a whole one.
    version.bytes.resize(static_cast<std::size_t>(std::min(version.size, LargestCompared)));
    if (!file.ReadAt(0, version.bytes))
        return std::nullopt;
    return version;
}

// The order matters: the digest covers the whole content, so a copy read only in part has to leave
// as TooLarge before the hash, or it would come out as Damaged. With a digest given, the hash
// alone decides and CheckSave is not asked.
CopyCheck CheckCopy(const std::optional<VersionBytes> &copy, const FileDigest *indexed)
{
    if (!copy)
        return CopyCheck::Gone;
    if (copy->size < MinimumFileSize)
        return CopyCheck::TooShort;
    if (!copy->Whole())
        return CopyCheck::TooLarge;
    if (indexed)
        return DigestOf(copy->bytes) == *indexed ? CopyCheck::Sound : CopyCheck::Damaged;
    // Without a hash, only what the editor asks of any file it loads.
    return CheckSave(copy->bytes) ? CopyCheck::Unchecked : CopyCheck::NotASave;
}

std::string_view CheckMark(CopyCheck check)
{
    switch (check) {
    case CopyCheck::Sound:
        return msg::mark::Sound;
    case CopyCheck::Unchecked:
        return msg::mark::Unchecked;
    case CopyCheck::Gone:
        return msg::mark::Gone;
    case CopyCheck::TooShort:
        return msg::mark::TooShort;
    case CopyCheck::TooLarge:
        return msg::mark::TooLarge;
    case CopyCheck::NotASave:
        return msg::mark::NotASave;
    case CopyCheck::Damaged:
        // Damaged shares the return after the switch, which also gives a value outside the enum an
        // answer.
        break;
    }
    return msg::mark::Damaged;
}

std::string_view CheckReason(CopyCheck check)
{
    switch (check) {
    case CopyCheck::Sound:
    // Neither state stands in the way of using the copy, so there is no reason to give; only
    // CheckMark tells them apart.
    case CopyCheck::Unchecked:
        return {};
    case CopyCheck::Gone:
        return msg::why::CopyGone;
    case CopyCheck::TooShort:
        return msg::why::CopyTooShort;
    case CopyCheck::TooLarge:
        return msg::why::TooLarge;
    case CopyCheck::NotASave:
        return msg::why::CopyNotASave;
    case CopyCheck::Damaged:
        break;
    }
    return msg::why::CopyDamaged;
}

FileDigest DigestOf(std::span<const std::uint8_t> bytes)
{
    Sha256 sum;
    sum.Update(bytes);
    return sum.Finish();
}

} // namespace savedata
