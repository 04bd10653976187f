// The registry file is outside the editor's control: cut off, corrupt or huge input must give
// an answer, never a crash, a hang or a partial path.

#include "gamefolder/WineRegistry.h"

#include "tests/gamefolder/StringValue.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <random>
#include <string>

using gamefolder::LookUpValue;
using gamefolder::ValueState;

namespace {

constexpr const char *GameKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";

// The file text escapes each backslash of a path by doubling it, while GameKey is spelled with
// single ones. Path stands after a folded hex value and before another value, so cuts fall inside
// a continuation, inside the wanted text and after it.
const std::string Sample = "WINE REGISTRY Version 2\n"
                           ";; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n"
                           "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App "
                           "Paths\\\\ZOMAR1.EXE] 1797731820\n"
                           "#time=1dd902566cc7ac2\n"
                           "@=\"C:\\\\Games\\\\ZOMAR\\\\ZOMAR1.EXE\"\n"
                           "\"Bin\"=hex:01,02,\\\n  03,04\n"
                           "\"Path\"=\"C:\\\\Games\\\\\\x30b2\\x30fc\\x30e0\"\n"
                           "\"Zzz\"=dword:00000001\n";

TEST(RegistryRobustnessTest, EveryCutOfTheFileGivesTheWholeValueOrNone)
{
    // The escapes \x30b2\x30fc\x30e0 in the sample decode to these three characters. Checking the
    // uncut text first keeps the loop below from passing merely because nothing is ever found.
    const std::string whole = "C:\\Games\\ゲーム";
    ASSERT_EQ(ReadStringValue(Sample, GameKey, "Path"), whole);
    for (std::size_t length = 0; length <= Sample.size(); ++length) {
        const auto value =
            ReadStringValue(std::string_view(Sample).substr(0, length), GameKey, "Path");
        // A missing value is a correct answer for a cut file. A value that does come back must be
        // complete, so a cut inside an escape or before the closing quote may not yield
        // "C:\Games\" or a shorter name.
        if (value) {
            EXPECT_EQ(*value, whole) << "cut at " << length;
        }
    }
}

TEST(RegistryRobustnessTest, RandomJunkIsSafe)
{
    // Mostly the characters the format gives meaning to, so the junk reaches deep paths.
    const std::string alphabet = "[]\\\"@#=;:,()x0179afAF strhexdwordarch \n\n\r\t\x80\xc3\xa9\xff";
    // The seed is fixed, so a failing round comes back on the next run.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 400);
    const std::string header = "WINE REGISTRY Version 2\n[Software\\\\G]\n";
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds put the junk inside an open key of a valid file; even rounds leave it to the
        // junk itself to look like a registry.
        std::string junk = round % 2 ? header : "";
        for (std::size_t i = length(random); i > 0; --i) {
            // One round in five draws from all 256 byte values, NUL included; the others stay
            // within the alphabet.
            junk += round % 5 == 0 ? static_cast<char>(anyByte(random)) : alphabet[pick(random)];
        }
        const auto result = LookUpValue(junk, "Software\\G", "");
        // The first 24 characters of the header are its version line with the line break. Junk
        // that lacks them must be reported as a bad file.
        if (round % 2 == 0 && !junk.starts_with(header.substr(0, 24))) {
            EXPECT_EQ(result.state, ValueState::BadFile);
        }
        (void)ReadStringValue(junk, QString(), QString());
    }
}

struct HugeInput
{
    const char *name;
    // Built on demand, so that one huge text at a time is in memory instead of all of them.
    std::function<std::string()> make;
};

// 16 MiB in each shape a linear reader must get through quickly, even in a sanitizer build.
std::vector<HugeInput> HugeInputs()
{
    constexpr std::size_t Size = 16u << 20;
    const std::string header = "WINE REGISTRY Version 2\n[Software\\\\G]\n";
    // Whole units are appended until Size is reached, so the text overshoots by less than one unit
    // and the reserved space suffices. A shape that must be closed adds its ending afterwards.
    auto repeat = [=](std::string start, std::string_view unit) {
        start.reserve(Size + unit.size());
        while (start.size() < Size) {
            start += unit;
        }
        return start;
    };
    // The lambdas capture by copy because they run after this function has returned.
    return {
        {"UnclosedKeyLine", [=] { return repeat(header + "[", "\\x4\\"); }},
        {"UnclosedString", [=] { return repeat(header + "\"Path\"=\"", "\\x41b\\1"); }},
        {"UnclosedValueName", [=] { return repeat(header + "\"", "\\\""); }},
        {"HexContinuation", [=] { return repeat(header + "\"B\"=hex:01,\\\n", "  01,02,\\\n"); }},
        {"EmptyLines", [=] { return repeat(header, "\n"); }},
        {"RepeatedValue", [=] { return repeat(header, "\"Path\"=\"C:\\\\Games\\\\ZOMAR\"\n"); }},
        {"RepeatedKey", [=] { return repeat(header, "[software\\\\g]\n@=\"x\"\n"); }},
        {"HugeText", [=] { return repeat(header + "\"Path\"=\"", "C:\\\\") + "\"\n"; }},
    };
}

TEST(RegistryRobustnessTest, HugeInputsAreReadInLinearTime)
{
    for (const HugeInput &input : HugeInputs()) {
        const std::string text = input.make();
        // Processor time, not wall time: a loaded machine must not fail the test.
        const std::clock_t start = std::clock();
        const auto result = LookUpValue(text, "Software\\G", "Path");
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        // Generous enough for sanitizer builds; quadratic work would take hours.
        EXPECT_LT(seconds, 20.0) << input.name;
        // Each text starts with a valid header, so even an unclosed key, name or string must not
        // turn it into a bad file.
        EXPECT_NE(result.state, ValueState::BadFile) << input.name;
    }
}

} // namespace
