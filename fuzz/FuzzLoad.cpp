// fuzz_load: any bytes as a save file, through the load, both rosters for every faction
// code, a sequence of edits and presets, and the save back into the same scratch file.
//
// The input is the file's content followed by a tail that the harness reads from its end:
// a fault plan for the load, one for the save, whether the save makes a backup, then the
// edits. The file must come out holding exactly what the edits asked for and every other
// byte as it was, or, when the save fails, no byte that nobody asked for.

#include "Backup.h"
#include "FaultyFiles.h"
#include "FuzzSupport.h"
#include "LoadModel.h"

#include "Messages.h"
#include "RecordEdit.h"
#include "Roster.h"
#include "SaveCommand.h"
#include "SaveGuard.h"
#include "SaveImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace savedata;
using namespace fuzzing;

constexpr int MaxEdits = 24;

std::vector<Edit> ConsumeEdits(FuzzedDataProvider &input)
{
    std::vector<Edit> edits(input.ConsumeIntegralInRange<int>(0, MaxEdits));
    for (Edit &edit : edits) {
        const auto kind = input.ConsumeIntegral<std::uint8_t>();
        edit.kind = static_cast<EditKind>(kind % EditKindCount);
        edit.index = input.ConsumeIntegral<std::uint8_t>();
        // Mostly values near the byte range; now and then any int at all.
        const bool wide = kind >= 0xF0;
        for (int &value : edit.values)
            value = wide ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-2, 257);
    }
    return edits;
}

bool StruckOpen(const FaultPlan &plan, const FaultyFiles &files)
{
    return files.Effect() == FaultEffect::Harmful && plan.callNumber == 0;
}

// Before any load, "書込" touches nothing.
void CheckSaveBeforeLoad(SaveImage &image, const std::string &path,
                         const std::vector<std::uint8_t> &original)
{
    FaultyFiles files({});
    const SaveResult result = SaveCommand(image, TreasuryFleetPreset, files);
    FUZZ_CHECK(result.outcome == SaveOutcome::NothingLoaded && result.message.empty());
    FUZZ_CHECK(ModelImage::Of(image) == ModelImage{});
    FUZZ_CHECK(ReadWholeFile(path) == original);
}

// The state an earlier load of another file would have left.
void PretendEarlierLoad(SaveImage &image)
{
    ModelImage earlier;
    earlier.Fill(0x5A);
    earlier.CopyTo(image);
    image.SaveFileName = ScratchFolder() + "/earlier.001";
}

// A load either takes the whole file or changes nothing at all.
bool LoadChecked(SaveImage &image, const std::string &path,
                 const std::vector<std::uint8_t> &original, const FaultPlan &plan)
{
    const ModelImage before = ModelImage::Of(image);
    const std::string nameBefore = image.SaveFileName;
    FaultyFiles files(plan);
    const TransferResult result = ReadBlocks(image, path, files);

    FUZZ_CHECK(files.OpenDescriptors() == 0);
    FUZZ_CHECK(ReadWholeFile(path) == original);
    const bool fits = original.size() >= MinSize;
    // Nothing is written at load, so a failed close loses nothing.
    const bool harmed = files.Effect() == FaultEffect::Harmful && !files.StruckClose();
    FUZZ_CHECK(result.ok == (fits && !harmed));
    if (!result.ok) {
        FUZZ_CHECK(result.message == (StruckOpen(plan, files) ? msg::OpenFailed : msg::ReadFailed));
        FUZZ_CHECK(ModelImage::Of(image) == before);
        FUZZ_CHECK(image.SaveFileName == nameBefore);
        return false;
    }
    FUZZ_CHECK(result.message.empty());
    FUZZ_CHECK(image.SaveFileName == path);
    FUZZ_CHECK(ModelImage::Of(image) == ModelImage::FromFile(original));
    FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
    return true;
}

// The earlier file is gone: saving must fail to open it, not create it.
void CheckSaveToMissingFile(SaveImage &image)
{
    FaultyFiles files({});
    const SaveResult result = SaveCommand(image, {}, files);
    FUZZ_CHECK(result.outcome == SaveOutcome::Failed && result.message == msg::OpenFailed);
    FUZZ_CHECK(!Exists(image.SaveFileName));
}

std::vector<std::filesystem::path> BackupsIn(const std::string &folder)
{
    std::vector<std::filesystem::path> copies;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        copies.push_back(entry.path());
    return copies;
}

void CheckFailedSave(const SaveResult &result, const std::vector<std::uint8_t> &now,
                     const std::vector<std::uint8_t> &original,
                     const std::vector<std::uint8_t> &wanted, bool struckOpen, bool withBackup)
{
    FUZZ_CHECK(result.outcome == SaveOutcome::Failed);
    if (struckOpen)
        FUZZ_CHECK(result.message == msg::OpenFailed);
    else
        FUZZ_CHECK(result.message == msg::WriteFailed ||
                   (withBackup &&
                    (result.message == msg::BackupFailed || result.message == msg::VerifyFailed)));
    // Without a copy of the file nothing may be written to it.
    if (result.message == msg::BackupFailed || struckOpen)
        FUZZ_CHECK(now == original);
    // A write cut short leaves some regions new and some old, and nothing else.
    for (std::size_t k = 0; k < now.size(); ++k)
        FUZZ_CHECK(now[k] == original[k] || now[k] == wanted[k]);
}

void SaveChecked(SaveImage &image, ModelImage &model, const TreasuryFleetFields &shown,
                 const std::string &path, const std::vector<std::uint8_t> &original,
                 const FaultPlan &plan, bool withBackup)
{
    const std::string backups = ScratchFolder() + "/backups";
    const BackupPolicy policy{backups, 1};
    FaultyFiles files(plan);
    const SaveResult result = SaveCommand(image, shown, files, withBackup ? &policy : nullptr);
    // The fields reach the image even when the write then fails.
    model.SetTreasuryFleet(shown);
    FUZZ_CHECK(ModelImage::Of(image) == model);
    FUZZ_CHECK(image.SaveFileName == path);
    FUZZ_CHECK(files.OpenDescriptors() == 0);

    const std::vector<std::uint8_t> now = ReadWholeFile(path);
    const std::vector<std::uint8_t> wanted = model.Overlay(original);
    FUZZ_CHECK(now.size() == original.size());
    const auto copies = BackupsIn(backups);
    if (files.Effect() != FaultEffect::Harmful) {
        FUZZ_CHECK(result.outcome == SaveOutcome::Written && result.message == msg::Written);
        FUZZ_CHECK(now == wanted);
        FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
        // The copy holds the file as it was before the write.
        FUZZ_CHECK(copies.size() == (withBackup ? 1u : 0u));
        if (withBackup)
            FUZZ_CHECK(ReadWholeFile(copies.front()) == original);
    } else {
        CheckFailedSave(result, now, original, wanted, StruckOpen(plan, files), withBackup);
        // A copy that could not be made completely is not left behind.
        FUZZ_CHECK(copies.size() <= 1u);
        if (!copies.empty())
            FUZZ_CHECK(ReadWholeFile(copies.front()) == original);
    }

    // Loading the file again gives exactly what it now holds.
    FaultyFiles clean({});
    FUZZ_CHECK(ReadBlocks(image, path, clean));
    FUZZ_CHECK(ModelImage::Of(image) == ModelImage::FromFile(now));
    FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const FaultPlan loadPlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const FaultPlan savePlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const bool withBackup = input.ConsumeBool();
    const std::vector<Edit> edits = ConsumeEdits(input);
    const std::vector<std::uint8_t> original = input.ConsumeRemainingBytes<std::uint8_t>();

    EmptyFolder(ScratchFolder());
    const std::string path = ScratchFolder() + "/save.001";
    WriteWholeFile(path, original);

    SaveImage image;
    FUZZ_CHECK(AllocWork(image));
    CheckSaveBeforeLoad(image, path, original);
    PretendEarlierLoad(image);
    if (!LoadChecked(image, path, original, loadPlan)) {
        if (original.size() < MinSize) {
            CheckSaveToMissingFile(image);
            return 0;
        }
        FUZZ_CHECK(LoadChecked(image, path, original, {}));
    }

    ModelImage model = ModelImage::FromFile(original);
    CheckRosters(image, model);
    TreasuryFleetFields shown = ReadTreasuryFleetFields(image);
    FUZZ_CHECK(shown == model.ShownTreasuryFleet());
    for (const Edit &edit : edits) {
        ApplyEdit(image, model, shown, edit);
        FUZZ_CHECK(ModelImage::Of(image) == model);
    }
    CheckRosters(image, model);
    SaveChecked(image, model, shown, path, original, savePlan, withBackup);
    return 0;
}
