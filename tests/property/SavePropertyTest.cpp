// For many random save files and random edit sequences, the saved file differs from the
// original exactly at the bytes the edits name, with the edited values, and nowhere else.
// Each case runs from its own seed; a failure names it, and
//   ZOMAR_PROPERTY_SEED=<seed> ZOMAR_PROPERTY_CASES=1 property_tests
// replays just that case.

#include "tests/model/SaveModel.h"
#include "tests/property/RandomSteps.h"
#include "tests/support/SaveBuilder.h"

#include "savedata/Backup.h"
#include "savedata/SaveCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace {

using namespace savedata;
using save_model::Bytes;
namespace fs = std::filesystem;

constexpr std::uint64_t DefaultSeed = 20261220;
constexpr std::uint64_t DefaultCases = 200;

std::uint64_t EnvNumber(const char *name, std::uint64_t fallback)
{
    const char *text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Any content at all, of any size from the smallest save to 64 KiB.
Bytes RandomSave(std::mt19937_64 &random)
{
    const std::size_t size =
        std::uniform_int_distribution<std::size_t>(testing_support::SmallestSave, 65536)(random);
    return testing_support::RandomBytes(size, random);
}

std::string Differences(const Bytes &want, const Bytes &got)
{
    std::ostringstream out;
    int shown = 0;
    for (std::size_t k = 0; k < std::min(want.size(), got.size()) && shown < 8; ++k) {
        if (want[k] != got[k]) {
            out << " byte " << k << ": want " << int{want[k]} << ", file has " << int{got[k]};
            ++shown;
        }
    }
    return out.str();
}

std::set<fs::path> FilesIn(const fs::path &folder)
{
    std::set<fs::path> files;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error))
        files.insert(entry.path());
    return files;
}

struct Case
{
    testing_support::TempFolder dir;
    fs::path path;
    SaveImage image;
    TreasuryFleetFields shown;
    std::optional<BackupPolicy> backup;
    std::string trail; // the steps so far, for the failure message
};

void SaveAndCompare(Case &c, const save_model::SaveModel &expected)
{
    const Bytes before = testing_support::ReadFile(c.path);
    const auto backupsBefore = c.backup ? FilesIn(c.backup->folder) : std::set<fs::path>{};

    const WriteResult result =
        SaveCommand(c.image, c.shown, PosixFiles(), c.backup ? &*c.backup : nullptr);
    ASSERT_EQ(result.outcome, SaveOutcome::Written) << result.message << "\nafter:" << c.trail;

    const Bytes after = testing_support::ReadFile(c.path);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(after == expected.File())
        << "the file differs from the edits:" << Differences(expected.File(), after)
        << "\nafter:" << c.trail;

    if (c.backup) {
        // The copy the save names holds the file as it was before it: a new one, or the one
        // that already held that content (the index beside them aside).
        std::vector<fs::path> added;
        for (const fs::path &file : FilesIn(c.backup->folder)) {
            if (!backupsBefore.count(file) &&
                !file.filename().string().starts_with(BackupIndexName))
                added.push_back(file);
        }
        ASSERT_LE(added.size(), 1u);
        EXPECT_EQ(added.empty(), backupsBefore.count(result.backup) == 1);
        EXPECT_TRUE(testing_support::ReadFile(result.backup) == before);
    }
}

void RunCase(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    const Bytes original = RandomSave(random);
    Case c;
    c.path = c.dir.Write("save.001", original);
    if (random() % 2)
        c.backup = BackupPolicy{c.dir.path() / "backups", 100};

    ASSERT_TRUE(AllocWork(c.image));
    ASSERT_TRUE(ReadBlocks(c.image, c.path.string()));
    save_model::SaveModel expected(original);
    c.shown = ReadTreasuryFleetFields(c.image);
    ASSERT_EQ(c.shown, expected.Shown());

    for (const save_model::Step &step : property::RandomSteps(random)) {
        c.trail += "\n  " + step.Describe();
        save_model::Perform(c.image, c.shown, step);
        expected.Apply(step);
        if (step.action == save_model::Action::Save)
            SaveAndCompare(c, expected);
        if (::testing::Test::HasFailure())
            return;
        // The work areas and the fields hold what the model says, after every step.
        ASSERT_TRUE(save_model::WorkAreas::Of(c.image) == expected.Areas()) << "after:" << c.trail;
        ASSERT_EQ(c.shown, expected.Shown()) << "after:" << c.trail;
    }
    expected.Save();
    SaveAndCompare(c, expected);
}

TEST(SaveProperty, EditsChangeExactlyTheBytesTheyName)
{
    const std::uint64_t first = EnvNumber("ZOMAR_PROPERTY_SEED", DefaultSeed);
    const std::uint64_t cases = EnvNumber("ZOMAR_PROPERTY_CASES", DefaultCases);
    for (std::uint64_t seed = first; seed < first + cases && !HasFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (replay: ZOMAR_PROPERTY_SEED=" +
                     std::to_string(seed) + " ZOMAR_PROPERTY_CASES=1)");
        RunCase(seed);
    }
}

} // namespace
