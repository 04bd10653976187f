#pragma once
// Random edit sequences, and what each does to the file, from the file format's own byte
// numbers (not the core's constants), so that a wrong offset in the core shows.

#include "RecordEdit.h"
#include "SaveImage.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace property {

using Bytes = std::vector<std::uint8_t>;

enum class Action {
    WarlordOk,
    WarlordPresetOk,
    WarlordCancel, // after the preset, perhaps: nothing is written
    StrongholdOk,
    StrongholdPresetOk,
    StrongholdUnchangedOk, // OK with what the dialog opened with
    StrongholdCancel,
    Treasury,
    Fleet,
    TreasuryFleetPreset,
    Save, // "書込" in the middle of the sequence
};

struct Step
{
    Action action = Action::WarlordCancel;
    std::size_t index = 0;
    std::vector<int> values;
    std::string Describe() const;
};

std::vector<Step> RandomSteps(std::mt19937_64 &random);

// The file as it must be after each step: the original with only the named bytes replaced.
class ExpectedFile
{
public:
    explicit ExpectedFile(Bytes original);

    // The window's fields as the load fills them: a negative treasury shows as 0.
    savedata::TreasuryFleetFields Shown() const { return shown_; }
    void Apply(const Step &step);
    // The save copies the fields into the Treasury and the Fleet.
    void Save();

    const Bytes &File() const { return saved_; }

private:
    std::uint8_t &Warlord(std::size_t i, std::size_t byte) { return image_[22 * i + byte]; }
    std::uint8_t &Stronghold(std::size_t i, std::size_t byte)
    {
        return image_[2244 + 178 * i + byte];
    }

    Bytes image_; // the file with the dialogs' edits, before the fields are saved
    Bytes saved_; // the file as the last save left it
    savedata::TreasuryFleetFields shown_;
};

// What the core does for the same step.
void Perform(savedata::SaveImage &image, savedata::TreasuryFleetFields &shown, const Step &step);

} // namespace property
