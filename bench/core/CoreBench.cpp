// The core's work per user action, on an invented save of the real size: a load from the
// page cache, the roster builds, the two record applies and a save.

#include "savedata/Backup.h"
#include "savedata/RecordEdit.h"
#include "savedata/Roster.h"
#include "savedata/SaveImage.h"
#include "tests/support/RealisticSave.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using savedata::FactionCode;

// Any valid records do: an apply touches the same bytes whatever the record holds.
constexpr std::size_t SomeBusyo = 17, SomeKyoten = 23;

// One save file in a scratch folder and an image loaded from it, shared by every benchmark.
class LoadedSave
{
public:
    static LoadedSave &Get()
    {
        static LoadedSave save;
        return save;
    }

    savedata::SaveImage image;
    std::string path;
    fs::path backups;
    FactionCode largest = 0;

private:
    LoadedSave()
    {
        const auto bytes = testing_support::RealisticSave();
        path = folder_.Write("save.001", bytes).string();
        backups = folder_.File("backups");
        largest = testing_support::LargestHouse(bytes);
        if (!savedata::AllocWork(image) || !savedata::ReadBlocks(image, path))
            throw std::runtime_error("cannot load " + path);
    }

    testing_support::TempFolder folder_;
};

void Load(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    for ([[maybe_unused]] auto _ : state) {
        const auto result = savedata::ReadBlocks(save.image, save.path);
        if (!result) {
            state.SkipWithError("ReadBlocks failed");
            break;
        }
        benchmark::DoNotOptimize(save.image.BlockA().data());
    }
}

template <auto List>
void ListLargest(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    std::size_t rows = 0;
    for ([[maybe_unused]] auto _ : state) {
        auto list = List(save.image, save.largest);
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.SetLabel(std::to_string(rows) + " rows");
}

template <auto List>
void ListEveryHouse(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    for ([[maybe_unused]] auto _ : state) {
        for (std::size_t code = 1; code <= savedata::FactionNames.size(); ++code) {
            auto list = List(save.image, static_cast<FactionCode>(code));
            benchmark::DoNotOptimize(list.data());
        }
    }
}

// What "読込" asks of the core: the file into the image, then both rosters of the house.
void LoadAndBothRosters(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    for ([[maybe_unused]] auto _ : state) {
        if (!savedata::ReadBlocks(save.image, save.path)) {
            state.SkipWithError("ReadBlocks failed");
            break;
        }
        auto busyoRows = savedata::BusyoRows(save.image, save.largest);
        auto kyotenRows = savedata::KyotenRows(save.image, save.largest);
        benchmark::DoNotOptimize(busyoRows.data());
        benchmark::DoNotOptimize(kyotenRows.data());
    }
}

void ApplyBusyo(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    int value = 0;
    for ([[maybe_unused]] auto _ : state) {
        value = (value + 1) & 0xFF;
        savedata::ApplyBusyoFields(save.image, SomeBusyo, {value, 60, 60, 60});
        benchmark::ClobberMemory();
    }
}

void ApplyKyoten(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    int value = 0;
    for ([[maybe_unused]] auto _ : state) {
        value = (value + 1) & 0xFF;
        savedata::ApplyKyotenFields(save.image, SomeKyoten, {value, 60, 60, 60, 80, 13, 80});
        benchmark::ClobberMemory();
    }
}

// Includes the flush to disk and the read-back check that every save ends with.
void Save(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    for ([[maybe_unused]] auto _ : state) {
        if (!savedata::WriteBlocks(save.image, save.path)) {
            state.SkipWithError("WriteBlocks failed");
            break;
        }
    }
}

// As "書込" does it: the file copied to the backup folder first, old copies pruned.
void SaveWithBackup(benchmark::State &state)
{
    auto &save = LoadedSave::Get();
    const savedata::BackupPolicy backup{save.backups, 20};
    for ([[maybe_unused]] auto _ : state) {
        if (!savedata::WriteBlocks(save.image, save.path, savedata::PosixFiles(), &backup)) {
            state.SkipWithError("WriteBlocks with a backup failed");
            break;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    using savedata::BusyoRows;
    using savedata::KyotenRows;
    benchmark::RegisterBenchmark("load", Load)->UseRealTime();
    benchmark::RegisterBenchmark("busyo_list/largest", ListLargest<BusyoRows>);
    benchmark::RegisterBenchmark("kyoten_list/largest", ListLargest<KyotenRows>);
    benchmark::RegisterBenchmark("busyo_list/every_house", ListEveryHouse<BusyoRows>);
    benchmark::RegisterBenchmark("kyoten_list/every_house", ListEveryHouse<KyotenRows>);
    benchmark::RegisterBenchmark("load_and_rosters/largest", LoadAndBothRosters)->UseRealTime();
    benchmark::RegisterBenchmark("apply/busyo", ApplyBusyo);
    benchmark::RegisterBenchmark("apply/kyoten", ApplyKyoten);
    benchmark::RegisterBenchmark("save", Save)->UseRealTime();
    benchmark::RegisterBenchmark("save/with_backup", SaveWithBackup)->UseRealTime();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
