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
#include "RosterCheck.h"
#include "SaveModel.h"

#include "Messages.h"
#include "RecordEdit.h"
#include "Roster.h"
#include "SaveCommand.h"
#include "SaveGuard.h"
#include "SaveImage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace savedata;
using namespace fuzzing;
using namespace save_model;

constexpr int MaxEdits = 24;

// What an edit's first byte picks, in the order the corpus was made with.
constexpr std::array<Action, 9> Actions = {
    Action::WarlordOk,        Action::WarlordPresetOk,     Action::WarlordCancel,
    Action::StrongholdOk,     Action::StrongholdPresetOk,  Action::StrongholdUnchangedOk,
    Action::StrongholdCancel, Action::TreasuryFleetFields, Action::TreasuryFleetPreset,
};

std::vector<Step> ConsumeEdits(FuzzedDataProvider &input)
{
    std::vector<Step> edits(input.ConsumeIntegralInRange<int>(0, MaxEdits));
    for (Step &edit : edits) {
        const auto kind = input.ConsumeIntegral<std::uint8_t>();
        edit.action = Actions[kind % Actions.size()];
        edit.index = input.ConsumeIntegral<std::uint8_t>();
        // Mostly values near the byte range; now and then any int at all.
        const bool wide = kind >= 0xF0;
        for (int &value : edit.values)
            value = wide ? input.ConsumeIntegral<int>() : input.ConsumeIntegralInRange(-2, 257);
    }
    return edits;
}

// The dialogs open with what the model says the record holds, and the presets are the
// model's; then the core and the model make the same edit.
void EditChecked(SaveImage &image, SaveModel &model, TreasuryFleetFields &shown, const Step &edit)
{
    if (edit.IsWarlord())
        FUZZ_CHECK(ReadBusyoFields(image, edit.Record()) ==
                   model.Areas().WarlordShown(edit.Record()));
    if (edit.IsStronghold())
        FUZZ_CHECK(ReadKyotenFields(image, edit.Record()) ==
                   model.Areas().StrongholdShown(edit.Record()));
    if (edit.action == Action::WarlordPresetOk)
        FUZZ_CHECK(savedata::BusyoPreset == save_model::WarlordPreset);
    if (edit.action == Action::StrongholdPresetOk)
        FUZZ_CHECK(savedata::KyotenPreset == save_model::StrongholdPreset);
    if (edit.action == Action::TreasuryFleetPreset)
        FUZZ_CHECK(savedata::TreasuryFleetPreset == save_model::TreasuryFleetPresetValues);
    Perform(image, shown, edit);
    model.Apply(edit);
    FUZZ_CHECK(WorkAreas::Of(image) == model.Areas());
    FUZZ_CHECK(shown == model.Shown());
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
    const SaveResult result = SaveCommand(image, savedata::TreasuryFleetPreset, files);
    FUZZ_CHECK(result.outcome == SaveOutcome::NothingLoaded && result.message.empty());
    FUZZ_CHECK(WorkAreas::Of(image) == WorkAreas{});
    FUZZ_CHECK(ReadWholeFile(path) == original);
}

// The state an earlier load of another file would have left.
void PretendEarlierLoad(SaveImage &image)
{
    WorkAreas earlier;
    earlier.Fill(0x5A);
    earlier.CopyTo(image);
    image.SaveFileName = ScratchFolder() + "/earlier.001";
}

// A load either takes the whole file or changes nothing at all.
bool LoadChecked(SaveImage &image, const std::string &path,
                 const std::vector<std::uint8_t> &original, const FaultPlan &plan)
{
    const WorkAreas before = WorkAreas::Of(image);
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
        FUZZ_CHECK(WorkAreas::Of(image) == before);
        FUZZ_CHECK(image.SaveFileName == nameBefore);
        return false;
    }
    FUZZ_CHECK(result.message.empty());
    FUZZ_CHECK(image.SaveFileName == path);
    FUZZ_CHECK(WorkAreas::Of(image) == WorkAreas::FromFile(original));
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

void SaveChecked(SaveImage &image, SaveModel &model, const TreasuryFleetFields &shown,
                 const std::string &path, const std::vector<std::uint8_t> &original,
                 const FaultPlan &plan, bool withBackup)
{
    const std::string backups = ScratchFolder() + "/backups";
    const BackupPolicy policy{backups, 1};
    FaultyFiles files(plan);
    const SaveResult result = SaveCommand(image, shown, files, withBackup ? &policy : nullptr);
    // The fields reach the image even when the write then fails.
    model.Save();
    FUZZ_CHECK(WorkAreas::Of(image) == model.Areas());
    FUZZ_CHECK(image.SaveFileName == path);
    FUZZ_CHECK(files.OpenDescriptors() == 0);

    const std::vector<std::uint8_t> now = ReadWholeFile(path);
    const std::vector<std::uint8_t> &wanted = model.File();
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
    FUZZ_CHECK(WorkAreas::Of(image) == WorkAreas::FromFile(now));
    FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const FaultPlan loadPlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const FaultPlan savePlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const bool withBackup = input.ConsumeBool();
    const std::vector<Step> edits = ConsumeEdits(input);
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

    SaveModel model(original);
    CheckRosters(image, model.Areas());
    TreasuryFleetFields shown = ReadTreasuryFleetFields(image);
    FUZZ_CHECK(shown == model.Shown());
    for (const Step &edit : edits)
        EditChecked(image, model, shown, edit);
    CheckRosters(image, model.Areas());
    SaveChecked(image, model, shown, path, original, savePlan, withBackup);
    return 0;
}
