// A file of a save's size that is no save (a text, random bytes) is told apart from every
// save the project's generators make, by the house codes and names the format fixes.

#include "savedata/SaveCheck.h"

#include "tests/support/DemoSave.h"
#include "tests/support/RealisticSave.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/SaveLayout.h"
#include "tests/support/StandardSave.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using namespace testing_support;
using savedata::CheckSave;
using savedata::SaveLook;

namespace {

const std::filesystem::path SourceDir = ZOMAR_SOURCE_DIR;

Bytes FileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Text repeated until it fills a save's size, as a README or a log of that size would.
Bytes TextOfSaveSize(const std::string &text)
{
    Bytes bytes;
    while (bytes.size() < RealisticSaveSize)
        bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes Noise(std::uint32_t seed)
{
    std::mt19937 random(seed);
    return RandomBytes(25 * 1024, random);
}

} // namespace

TEST(SaveCheck, EveryGeneratedSaveLooksLikeASave)
{
    std::vector<std::pair<std::string, Bytes>> saves = {
        {"standard", StandardSave().bytes()},
        {"all zeros", Bytes(SmallestSave, 0)},
        // Every record in no house, as a builder's save before anything is placed.
        {"all 0xFF", Bytes(SmallestSave, 0xFF)},
    };
    for (std::uint32_t seed : {1u, 2u, 99u, 1582u, 40000u}) {
        saves.emplace_back("builder " + std::to_string(seed), SaveBuilder(seed).bytes());
        saves.emplace_back("realistic " + std::to_string(seed), RealisticSave(seed));
    }
    for (std::size_t s = 1; s <= 3; ++s)
        saves.emplace_back("demo " + std::to_string(s), DemoSave(s));
    // A few records placed with the builder's filler left as their names.
    SaveBuilder filler(5);
    for (std::size_t i = 0; i < 7; ++i)
        filler.Busyo(i, OdaHouse).Kyoten(i, OdaHouse);
    saves.emplace_back("filler names", filler.bytes());
    // The fuzzers' seeds of a save's size, odd names and random filler included.
    for (const auto &entry :
         std::filesystem::directory_iterator(SourceDir / "fuzz/corpus/fuzz_load")) {
        Bytes seed = FileBytes(entry.path());
        if (seed.size() >= SmallestSave)
            saves.emplace_back(entry.path().filename().string(), std::move(seed));
    }
    ASSERT_GT(saves.size(), 20u);
    for (const auto &[what, bytes] : saves) {
        const savedata::SaveCheck check = CheckSave(bytes);
        EXPECT_EQ(check.look, SaveLook::Save)
            << what << ": " << check.houseCodes << "/" << check.houseCodesOf << " codes, "
            << check.textNames << "/" << check.namedRecords << " names";
    }
}

TEST(SaveCheck, TextAndNoiseDoNot)
{
    Bytes readme = FileBytes(SourceDir / "README.md");
    ASSERT_FALSE(readme.empty());
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"README", TextOfSaveSize(std::string(readme.begin(), readme.end()))},
        {"English text", TextOfSaveSize("The player loads one save file and picks a house. ")},
        {"Japanese text", TextOfSaveSize("勢力を選び、武将と拠点の値を変えて書き込みます。\n")},
        {"noise 1", Noise(1)},
        {"noise 2", Noise(2)},
        {"noise 3", Noise(3)},
    };
    for (const auto &[what, bytes] : files)
        EXPECT_FALSE(CheckSave(bytes)) << what;
    EXPECT_FALSE(CheckSave(Bytes(100, 0))) << "too short to hold the records";
}

// Each half of the rule on its own, at its edge: half the records without a house code is
// still a save, one more is not; names are judged only when nearly all fail, and at least 16.
TEST(SaveCheck, EachRuleAtItsEdge)
{
    const auto spread = [](std::size_t scattered) {
        SaveBuilder save(3);
        std::fill(save.bytes().begin(), save.bytes().end(), 0); // all in house 0, no names
        for (std::size_t i = 0; i < scattered; ++i) {
            // Distinct codes above 22, so none of them is the file's own code for no house.
            const auto code = static_cast<std::uint8_t>(23 + i);
            if (i < BusyoCount)
                save.Busyo(i, code);
            else
                save.Kyoten(i - BusyoCount, code);
        }
        return CheckSave(save.bytes()).look;
    };
    EXPECT_EQ(spread(82), SaveLook::Save); // 82 of 164, one of them counted as the file's own
    EXPECT_EQ(spread(84), SaveLook::HouseCodes);

    const auto badNames = [](std::size_t housed, std::size_t text) {
        SaveBuilder save(4);
        for (std::size_t i = 0; i < housed; ++i) {
            save.Busyo(i, OdaHouse, i < text ? Cp932("篠原勘助") : Bytes{0x80, 0xFD, 0x01});
        }
        return CheckSave(save.bytes()).look;
    };
    EXPECT_EQ(badNames(15, 0), SaveLook::Save); // too few to judge
    EXPECT_EQ(badNames(16, 4), SaveLook::Save); // a quarter are text
    EXPECT_EQ(badNames(16, 3), SaveLook::Names);
    EXPECT_EQ(badNames(40, 9), SaveLook::Names);
}
