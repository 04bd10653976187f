#pragma once
// An independent picture of what the four work areas must hold, kept with the byte
// numbers of the file format written out, so that a wrong offset in the core shows.

#include "RecordEdit.h"
#include "SaveImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fuzzing {

inline constexpr std::size_t MinSize = 19368; // the Treasury's last byte is 19367

struct ModelImage
{
    std::array<std::uint8_t, 2244> a{};  // file 0..2243
    std::array<std::uint8_t, 14952> b{}; // file 2244..17195
    std::array<std::uint8_t, 4> t{};     // file 19364..19367
    std::array<std::uint8_t, 6> f{};     // file 17185..17190, inside b's slot 83

    static ModelImage FromFile(const std::vector<std::uint8_t> &file);
    static ModelImage Of(const savedata::SaveImage &image);
    void CopyTo(savedata::SaveImage &image) const;
    void Fill(std::uint8_t value);

    // The file after a save: A, B, Treasury, then Fleet over the original bytes.
    std::vector<std::uint8_t> Overlay(std::vector<std::uint8_t> file) const;

    // What the main window's fields show for the treasury and the fleet.
    savedata::TreasuryFleetFields ShownTreasuryFleet() const;

    void SetWarlord(std::size_t i, const std::array<int, 4> &fields);
    void SetStronghold(std::size_t i, const std::array<int, 7> &fields);
    void SetTreasuryFleet(const savedata::TreasuryFleetFields &fields);

    std::uint8_t &Warlord(std::size_t i, std::size_t byte) { return a[22 * i + byte]; }
    std::uint8_t &Stronghold(std::size_t i, std::size_t byte) { return b[178 * i + byte]; }
    std::uint8_t Warlord(std::size_t i, std::size_t byte) const { return a[22 * i + byte]; }
    std::uint8_t Stronghold(std::size_t i, std::size_t byte) const { return b[178 * i + byte]; }

    bool operator==(const ModelImage &) const = default;
};

enum class EditKind : std::uint8_t {
    WarlordOk,
    WarlordPresetOk,
    WarlordCancel, // opened, maybe preset, then cancelled: nothing is written
    StrongholdOk,
    StrongholdPresetOk,
    StrongholdUnchangedOk, // OK with the values the dialog opened with
    StrongholdCancel,
    TreasuryFleetFields,
    TreasuryFleetPreset,
};
inline constexpr int EditKindCount = 9;

struct Edit
{
    EditKind kind = EditKind::WarlordCancel;
    std::size_t index = 0; // taken modulo the record count
    std::array<int, 7> values{};
};

// Applies the edit to the image as the dialogs or the main window's fields would, and to
// the model from the file format's byte numbers.
void ApplyEdit(savedata::SaveImage &image, ModelImage &model, savedata::TreasuryFleetFields &shown,
               const Edit &edit);

// Both rosters for all 256 codes: every record listed once, under its own code, in record
// order, with its name and scaled values.
void CheckRosters(const savedata::SaveImage &image, const ModelImage &model);

} // namespace fuzzing
