#pragma once
// An independent picture of what each edit and each save does to a save file, kept with the
// file format's byte numbers written out (SaveLayout.h, not the core's constants), so that a
// wrong offset in the core shows.

#include "savedata/RecordEdit.h"
#include "savedata/SaveImage.h"
#include "tests/support/SaveLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace save_model {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t MinSize = testing_support::SmallestSave;
inline constexpr std::size_t BlockBAt = testing_support::KyotenBase;
using testing_support::FleetAt;
using testing_support::TreasuryAt;

using testing_support::BusyoCount;
using testing_support::BusyoHouse;
using testing_support::BusyoNameWidth;
using testing_support::BusyoSize;
using testing_support::KyotenCount;
using testing_support::KyotenHouse;
using testing_support::KyotenNameWidth;
using testing_support::KyotenSize;

inline constexpr std::array<int, 4> BusyoPreset = {10, 60, 60, 60};
inline constexpr std::array<int, 7> KyotenPreset = {60, 60, 60, 60, 80, 13, 80};
inline constexpr savedata::TreasuryFleetFields TreasuryFleetPresetValues = {
    900000, {20, 20, 20, 20, 20, 20}};

// The four work areas a load fills.
struct WorkAreas
{
    std::array<std::uint8_t, testing_support::BlockALength> a{};   // file 0..2243
    std::array<std::uint8_t, testing_support::BlockBLength> b{};   // file 2244..17195
    std::array<std::uint8_t, testing_support::TreasuryLength> t{}; // file 19364..19367
    std::array<std::uint8_t, testing_support::FleetLength> f{};    // file 17185..17190, in b

    static WorkAreas FromFile(const Bytes &file); // file.size() >= MinSize
    static WorkAreas Of(const savedata::SaveImage &image);
    void CopyTo(savedata::SaveImage &image) const;
    void Fill(std::uint8_t value);

    // The file after a save: A, B, Treasury, then Fleet over the original bytes.
    Bytes Overlay(Bytes file) const;

    // What the main window's fields show after a load: a negative treasury shows as 0.
    savedata::TreasuryFleetFields ShownTreasuryFleet() const;
    // What the dialogs open with; a stronghold shows strength, garrison and food from their
    // second copies.
    std::array<int, 4> BusyoShown(std::size_t i) const;
    std::array<int, 7> KyotenShown(std::size_t i) const;

    void SetBusyo(std::size_t i, const std::array<int, 4> &fields);
    void SetKyoten(std::size_t i, const std::array<int, 7> &fields);
    void SetTreasuryFleet(const savedata::TreasuryFleetFields &fields);

    std::uint8_t &Busyo(std::size_t i, std::size_t byte) { return a[BusyoSize * i + byte]; }
    std::uint8_t Busyo(std::size_t i, std::size_t byte) const { return a[BusyoSize * i + byte]; }
    std::uint8_t &Kyoten(std::size_t i, std::size_t byte) { return b[KyotenSize * i + byte]; }
    std::uint8_t Kyoten(std::size_t i, std::size_t byte) const { return b[KyotenSize * i + byte]; }

    bool operator==(const WorkAreas &) const = default;
};

enum class Action : std::uint8_t {
    BusyoOk,
    BusyoPresetOk,
    BusyoCancel, // opened, maybe preset, then cancelled: nothing is written
    KyotenOk,
    KyotenPresetOk,
    KyotenUnchangedOk, // OK with the values the dialog opened with
    KyotenCancel,
    Treasury,            // the treasury field: values[0]
    Fleet,               // one ship field: index, values[0]
    TreasuryFleetFields, // every field at once: the treasury, then the six ships
    TreasuryFleetPreset,
    Save, // "書込" in the middle of a sequence
};

struct Step
{
    Action action = Action::BusyoCancel;
    std::size_t index = 0; // taken modulo the record count, or the ship count
    std::array<int, 7> values{};

    std::size_t Record() const;
    bool IsBusyo() const;
    bool IsKyoten() const;
    std::string Describe() const;
};

// The file as it must be after each step: the original with only the named bytes replaced.
class SaveModel
{
public:
    explicit SaveModel(Bytes original); // original.size() >= MinSize

    // What the core's work areas must hold now.
    const WorkAreas &Areas() const { return areas_; }
    // What the window's fields must hold now.
    savedata::TreasuryFleetFields Shown() const { return shown_; }
    void Apply(const Step &step);
    // The save copies the fields into the Treasury and the Fleet, then writes all four areas.
    void Save();
    // The file as the last save left it.
    const Bytes &File() const { return saved_; }

private:
    Bytes original_;
    WorkAreas areas_;
    savedata::TreasuryFleetFields shown_;
    Bytes saved_;
};

// What the core does for the same step; a save is the caller's.
void Perform(savedata::SaveImage &image, savedata::TreasuryFleetFields &shown, const Step &step);

} // namespace save_model
