#include "SaveCommand.h"

#include "Messages.h"

namespace savedata {

SaveResult SaveCommand(SaveImage &image, const TreasuryFleetFields &fields, FileLayer &files,
                       const BackupPolicy *backup)
{
    if (image.SaveFileName.empty())
        return {SaveOutcome::NothingLoaded, {}};
    ApplyTreasuryFleetFields(image, fields);
    const TransferResult written = WriteBlocks(image, image.SaveFileName, files, backup);
    if (!written)
        return {SaveOutcome::Failed, written.message};
    image.SaveFileFingerprint = written.fingerprint;
    return {SaveOutcome::Written, msg::Written};
}

} // namespace savedata
