// fuzz_load: any bytes as a save file, through the load, a sequence of edits and presets,
// both rosters for two faction codes (on one input in four), and the save back into the same
// scratch file.
//
// The input is the file's content followed by a tail that the harness reads from its end:
// a fault plan for the load, one for the save, whether the save makes a backup, then the
// edits. The file must come out holding exactly what the edits asked for and every other
// byte as it was, or, when the save fails, no byte that nobody asked for.

#include "fuzz/FaultPlan.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RosterCheck.h"
#include "savedata/Backup.h"
#include "tests/model/SaveModel.h"

#include "savedata/Messages.h"
#include "savedata/RecordEdit.h"
#include "savedata/Roster.h"
#include "savedata/SaveCommand.h"
#include "savedata/SaveGuard.h"
#include "savedata/SaveImage.h"
#include "savedata/UnfinishedSave.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace savedata;
using namespace fuzzing;
using namespace save_model;
using test_support::FaultEffect;
using test_support::FaultLayer;

FaultLayer Layer(const FaultPlan &plan = {})
{
    FaultLayer files;
    plan.ApplyTo(files);
    return files;
}

constexpr int MaxEdits = 24;

template <typename Area, typename Held>
bool SameBytes(const Area &area, const Held &held)
{
    return std::equal(area.begin(), area.end(), held.begin(), held.end());
}

// The image holds exactly the model's areas; compared in place, without a copy of either.
bool HoldsAreas(const SaveImage &image, const WorkAreas &areas)
{
    return SameBytes(image.BlockA(), areas.a) && SameBytes(image.BlockB(), areas.b) &&
           SameBytes(image.Treasury(), areas.t) && SameBytes(image.Fleet(), areas.f);
}

// The image holds exactly the file's regions, by the model's byte numbers.
bool HoldsFile(const SaveImage &image, const std::vector<std::uint8_t> &file)
{
    namespace layout = testing_support;
    const auto at = [&file](std::size_t offset, std::size_t size) {
        return std::span(file).subspan(offset, size);
    };
    return file.size() >= MinSize && SameBytes(image.BlockA(), at(0, layout::BlockALength)) &&
           SameBytes(image.BlockB(), at(BlockBAt, layout::BlockBLength)) &&
           SameBytes(image.Treasury(), at(TreasuryAt, layout::TreasuryLength)) &&
           SameBytes(image.Fleet(), at(FleetAt, layout::FleetLength));
}

// What an edit's first byte picks, in the order the corpus was made with.
constexpr std::array<Action, 9> Actions = {
    Action::BusyoOk,      Action::BusyoPresetOk,       Action::BusyoCancel,
    Action::KyotenOk,     Action::KyotenPresetOk,      Action::KyotenUnchangedOk,
    Action::KyotenCancel, Action::TreasuryFleetFields, Action::TreasuryFleetPreset,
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
    if (edit.IsBusyo())
        FUZZ_CHECK(ReadBusyoFields(image, edit.Record()) ==
                   model.Areas().BusyoShown(edit.Record()));
    if (edit.IsKyoten())
        FUZZ_CHECK(ReadKyotenFields(image, edit.Record()) ==
                   model.Areas().KyotenShown(edit.Record()));
    if (edit.action == Action::BusyoPresetOk)
        FUZZ_CHECK(savedata::BusyoPreset == save_model::BusyoPreset);
    if (edit.action == Action::KyotenPresetOk)
        FUZZ_CHECK(savedata::KyotenPreset == save_model::KyotenPreset);
    if (edit.action == Action::TreasuryFleetPreset)
        FUZZ_CHECK(savedata::TreasuryFleetPreset == save_model::TreasuryFleetPresetValues);
    Perform(image, shown, edit);
    model.Apply(edit);
    FUZZ_CHECK(HoldsAreas(image, model.Areas()));
    FUZZ_CHECK(shown == model.Shown());
}

bool StruckOpen(const FaultPlan &plan, const FaultLayer &files)
{
    return files.Effect() == FaultEffect::Harmful && plan.callNumber == 0;
}

// Before any load, "書込" touches nothing.
void CheckSaveBeforeLoad(SaveImage &image, const std::string &path,
                         const std::vector<std::uint8_t> &original)
{
    FaultLayer files = Layer();
    const WriteResult result = SaveCommand(image, savedata::TreasuryFleetPreset, files);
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
    FaultLayer files = Layer(plan);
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
    FUZZ_CHECK(HoldsFile(image, original));
    FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
    return true;
}

// The earlier file is gone: saving must fail to open it, not create it.
void CheckSaveToMissingFile(SaveImage &image)
{
    FaultLayer files = Layer();
    const WriteResult result = SaveCommand(image, {}, files);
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

// Every finished copy holds the file as it was; a stopped copy is never given a copy's name.
// Returns the finished one, if any.
std::filesystem::path CheckBackups(const std::string &folder,
                                   const std::vector<std::uint8_t> &original)
{
    std::vector<std::filesystem::path> finished;
    for (const auto &copy : BackupsIn(folder)) {
        if (copy.extension() != ".bak")
            continue;
        finished.push_back(copy);
        FUZZ_CHECK(ReadWholeFile(copy) == original);
    }
    FUZZ_CHECK(finished.size() <= 1u);
    return finished.empty() ? std::filesystem::path() : finished.front();
}

// Each byte either of the two; compared stretch by stretch, byte by byte only where a stretch
// matches neither.
bool EachByteOneOf(const std::vector<std::uint8_t> &now, const std::vector<std::uint8_t> &a,
                   const std::vector<std::uint8_t> &b)
{
    constexpr std::size_t Stretch = 512;
    if (a.size() != now.size() || b.size() != now.size())
        return false;
    for (std::size_t at = 0; at < now.size(); at += Stretch) {
        const std::size_t end = std::min(now.size(), at + Stretch);
        const auto part = std::span(now).subspan(at, end - at);
        if (SameBytes(part, std::span(a).subspan(at, end - at)) ||
            SameBytes(part, std::span(b).subspan(at, end - at)))
            continue;
        for (std::size_t k = at; k < end; ++k) {
            if (now[k] != a[k] && now[k] != b[k])
                return false;
        }
    }
    return true;
}

void CheckFailedSave(const WriteResult &result, const std::vector<std::uint8_t> &now,
                     const std::vector<std::uint8_t> &original,
                     const std::vector<std::uint8_t> &wanted, bool struckOpen, bool withBackup)
{
    if (struckOpen)
        FUZZ_CHECK(result.message == msg::OpenFailed);
    else
        FUZZ_CHECK(result.message == msg::WriteFailed ||
                   (withBackup &&
                    (result.message == msg::BackupFailed || result.message == msg::VerifyFailed)));
    FUZZ_CHECK(!result.reason.empty());
    // Without a copy of the file nothing may be written to it; with the journal a failure
    // either changed nothing or says that it did.
    if (result.message == msg::BackupFailed || struckOpen || (withBackup && !result.unfinished))
        FUZZ_CHECK(now == original);
    if (result.unfinished)
        FUZZ_CHECK(withBackup && !result.backup.empty());
    // A write cut short leaves some regions new and some old, and nothing else.
    FUZZ_CHECK(EachByteOneOf(now, original, wanted));
}

// The put-back the player is offered gives the file before the save, byte for byte.
void CheckPutBack(const std::string &path, const std::string &backups,
                  const std::vector<std::uint8_t> &original)
{
    const BackupPolicy policy{backups, 1};
    FaultLayer files = Layer();
    const auto unfinished = FindUnfinishedSave(files, path, policy);
    FUZZ_CHECK(unfinished.has_value());
    FUZZ_CHECK(bool(PutBackUnfinishedSave(files, *unfinished, policy)));
    FUZZ_CHECK(ReadWholeFile(path) == original);
}

void SaveChecked(SaveImage &image, SaveModel &model, const TreasuryFleetFields &shown,
                 const std::string &path, const std::vector<std::uint8_t> &original,
                 const FaultPlan &plan, bool withBackup)
{
    const std::string backups = ScratchFolder() + "/state/backups";
    const BackupPolicy policy{backups, 1};
    FaultLayer files = Layer(plan);
    const WriteResult result = SaveCommand(image, shown, files, withBackup ? &policy : nullptr);
    // The fields reach the image even when the write then fails.
    model.Save();
    FUZZ_CHECK(HoldsAreas(image, model.Areas()));
    FUZZ_CHECK(image.SaveFileName == path);
    FUZZ_CHECK(files.OpenDescriptors() == 0);

    std::vector<std::uint8_t> now = ReadWholeFile(path);
    const std::vector<std::uint8_t> &wanted = model.File();
    FUZZ_CHECK(now.size() == original.size());
    const std::filesystem::path finished = CheckBackups(backups, original);
    // A fault the save absorbs (or one in a call after the write, such as a removal) still
    // gives the whole write; a harmful one may fail it, and nothing else does.
    if (result.outcome == SaveOutcome::Written) {
        FUZZ_CHECK(result.message == msg::Written);
        FUZZ_CHECK(now == wanted);
        FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
        FUZZ_CHECK(result.backup.empty() != withBackup);
        if (withBackup)
            FUZZ_CHECK(result.backup == finished); // whose bytes were checked above
    } else {
        FUZZ_CHECK(result.outcome == SaveOutcome::Failed);
        FUZZ_CHECK(files.Effect() == FaultEffect::Harmful);
        CheckFailedSave(result, now, original, wanted, StruckOpen(plan, files), withBackup);
        if (result.unfinished) {
            CheckPutBack(path, backups, original);
            now = original;
        }
    }

    // Loading the file again gives exactly what it now holds.
    FaultLayer clean = Layer();
    FUZZ_CHECK(ReadBlocks(image, path, clean));
    FUZZ_CHECK(HoldsFile(image, now));
    FUZZ_CHECK(CompareWithDisk(image) == DiskState::AsKnown);
}

// The rosters cost more than the rest of an input together (a name of odd bytes takes the
// converter a few microseconds), and their code does not depend on the save that follows: one
// input in four lists them, by its length, which the fuzzer's mutations change more often than
// any single byte of the tail.
bool ListsRosters(std::size_t inputSize)
{
    return inputSize % 4 == 0;
}

// Two faction codes per input: the first warlord's, and one the input picks.
std::vector<int> CodesToList(const WorkAreas &areas, std::uint8_t extra)
{
    return {areas.Busyo(0, BusyoHouse), extra};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const FaultPlan loadPlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const FaultPlan savePlan = FaultPlan::FromBits(input.ConsumeIntegral<std::uint16_t>());
    const bool withBackup = input.ConsumeBool();
    const auto extraCode = input.ConsumeIntegral<std::uint8_t>();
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
    TreasuryFleetFields shown = ReadTreasuryFleetFields(image);
    FUZZ_CHECK(shown == model.Shown());
    for (const Step &edit : edits)
        EditChecked(image, model, shown, edit);
    if (ListsRosters(size))
        CheckRosters(image, model.Areas(), CodesToList(model.Areas(), extraCode));
    SaveChecked(image, model, shown, path, original, savePlan, withBackup);
    return 0;
}
