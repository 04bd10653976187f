// One pass over the registry, fed piece by piece from the file: the answers must be those of
// reading the whole text at once, wherever the pieces end and whatever lines the pass skips.

#include "CaseName.h"
#include "GameFolder.h"
#include "RegistryFile.h"
#include "TempTree.h"
#include "WineRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <system_error>
#include <vector>

using gamefolder::LookUpValue;
using gamefolder::ReadRegistryText;
using gamefolder::RegistryLookup;
using gamefolder::RegistrySearch;
using gamefolder::ValueState;
using gamefolder::WantedValue;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

// The body follows the architecture line directly. A body that should have a blank line before its
// first key has to bring its own, as those from Block() do.
std::string Registry(std::string_view body, std::string_view arch = "#arch=win64")
{
    return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n" +
           std::string(arch) + "\n" + std::string(body);
}

// The same key in both spellings: as a caller passes it, and as the file holds it, with doubled
// backslashes, brackets and a number after the closing bracket.
const std::string GameKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE";
const std::string GameKeyLine =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE] 1797731820";

// A block as the wineserver writes it, with a blank line before it.
std::string Block(std::string_view keyLine, std::string_view values)
{
    std::string block = "\n";
    return block.append(keyLine).append("\n#time=1dd902566cc7ac2\n").append(values);
}

// One hex value folded over three lines: the first two end in a backslash, which makes the next
// line part of the data. Code that skips a key has to get past such lines without taking them for
// something else.
const std::string Certificate =
    "\"Blob\"=hex:30,82,03,75,30,82,02,5d,a0,03,02,01,02,02,0b,04,00,00,00,00,01,15,4b,5a,c3,\\\n"
    "  94,30,0d,06,09,2a,86,48,86,f7,0d,01,01,05,05,00,30,57,31,0b,30,09,06,03,55,\\\n"
    "  04,06\n";

// A small prefix's registry: keys before and after the game's, hex data, both line ends.
const std::string Sample = Registry(
    Block("[Software\\\\Classes\\\\CLSID\\\\{0000}] 1797731820", "@=\"A [bracket] value\"\n") +
    Block("[Software\\\\Microsoft\\\\SystemCertificates\\\\Root\\\\Certificates\\\\AB] 1",
          Certificate) +
    Block("[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\TSUKI.EXE] 1",
          "\"Path\"=\"C:\\\\\\x30b2\\x30fc\\x30e0\\\\\\\"\\x6708\\\"\\\\Caf\\x00e91\"\r\n") +
    Block(GameKeyLine, "@=\"C:\\\\Games\\\\ZOMAR\\\\ZOMAR1.EXE\"\n\"Bin\"=hex:01,02,\\\n  03\n"
                       "\"Path\"=\"C:\\\\Games\\\\ZOMAR\"\n") +
    Block("[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths] 1",
          "#link\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00,65,00\n") +
    Block("[System\\\\CurrentControlSet\\\\Services\\\\Beep] 1",
          "\"DependOnService\"=str(7):\"RpcSs\\0PlugPlay\\0\"\r\n\"Start\"=dword:00000002\n"));

// The tests below refer to these entries by index, so their order matters. They are not in file
// order, two of them ask for different values of the same key, and some have no answer in the
// sample, so one pass has to keep several lookups apart.
const std::vector<WantedValue> Wanted = {
    {GameKey, "Path"},
    {GameKey, ""},
    {"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\TSUKI.EXE", "Path"},
    {"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZOMAR1.EXE", "Path"},
    {"System\\CurrentControlSet\\Services\\Beep", "Start"},
    {"Software\\Classes\\CLSID\\{0000}", ""},
    {"Software\\Microsoft", "Path"},
};

// These are EXPECT checks, so a failure shows all differing fields and the caller goes on to the
// other lookups. The description names the lookup or the cut at fault.
void ExpectSame(const RegistryLookup &got, const RegistryLookup &expected, std::string_view what)
{
    EXPECT_EQ(got.state, expected.state) << what;
    EXPECT_EQ(got.text, expected.text) << what;
    EXPECT_EQ(got.arch, expected.arch) << what;
}

TEST(RegistrySearchTest, SeveralLookupsInOnePass)
{
    RegistrySearch search(Wanted);
    EXPECT_TRUE(search.Take(Sample));
    for (std::size_t i = 0; i < Wanted.size(); ++i) {
        // Each answer is compared with a lookup of its own over the same text. The fixed values
        // further down are needed as well, since an error common to both ways of reading would go
        // unnoticed here.
        ExpectSame(search.Result(i), LookUpValue(Sample, Wanted[i].keyPath, Wanted[i].valueName),
                   Wanted[i].keyPath);
    }
    EXPECT_EQ(search.Result(0).text, "C:\\Games\\ZOMAR");
    // A hex escape takes four digits at most: \x00e91 is the letter é followed by the digit 1. The
    // path also holds escaped quotes, and its line ends in CR LF, which must not become part of
    // the text.
    EXPECT_EQ(search.Result(2).text, "C:\\ゲーム\\\"月\"\\Café1");
    // The App Paths key under Wow6432Node is in the sample, but it has no subkey for the game, and
    // the parent's presence must not count as a match.
    EXPECT_EQ(search.Result(3).state, ValueState::NoKey);
    EXPECT_EQ(search.Result(4).state, ValueState::NotText);
    EXPECT_EQ(search.Result(5).text, "A [bracket] value");
    // Software\Microsoft has no key line of its own. It exists because keys below it do, so the
    // answer is a missing value and not a missing key.
    EXPECT_EQ(search.Result(6).state, ValueState::NoValue);
}

// Every way of cutting the text into pieces at line breaks, for each lookup.
TEST(RegistrySearchTest, PiecesGiveTheAnswersOfTheWholeText)
{
    // Offsets just behind each line break. The sample ends in a line break, so the last offset
    // equals its size and leaves nothing for the pieces after it.
    std::vector<std::size_t> lineStarts;
    for (std::size_t pos = Sample.find('\n'); pos != std::string::npos;
         pos = Sample.find('\n', pos + 1)) {
        lineStarts.push_back(pos + 1);
    }
    for (const std::size_t cut : lineStarts) {
        // The second cut is the same place, which makes the middle piece empty, then the middle
        // line of the file, then the end, which makes the last piece empty.
        for (const std::size_t secondCut :
             {cut, lineStarts[lineStarts.size() / 2], Sample.size()}) {
            RegistrySearch search(Wanted);
            const std::string_view text = Sample;
            // The middle line may lie before the first cut. Without putting the two in order,
            // second - first would wrap around to a huge length and pieces would overlap.
            const std::size_t first = std::min(cut, secondCut);
            const std::size_t second = std::max(cut, secondCut);
            search.Take(text.substr(0, first));
            search.Take(text.substr(first, second - first));
            search.Take(text.substr(second));
            for (std::size_t i = 0; i < Wanted.size(); ++i) {
                ExpectSame(search.Result(i),
                           LookUpValue(Sample, Wanted[i].keyPath, Wanted[i].valueName),
                           "cut at " + std::to_string(first) + " and " + std::to_string(second));
            }
        }
    }
}

TEST(RegistrySearchTest, NothingTakenIsABadFile)
{
    const WantedValue wanted[] = {{"Software", ""}};
    RegistrySearch search(wanted);
    // A search that has seen no text has seen no valid header either, so it starts out as a bad
    // file rather than as a missing key.
    EXPECT_EQ(search.Result(0).state, ValueState::BadFile);
    EXPECT_FALSE(search.Take("WINE REGISTRY Version 3\n"));
    // The first piece settles whether this is a registry. A good header that comes after a refused
    // one does not revive the search, and the value behind it stays unread.
    EXPECT_FALSE(search.Take("WINE REGISTRY Version 2\n[Software]\n@=\"x\"\n"));
    EXPECT_EQ(search.Result(0).state, ValueState::BadFile);
}

TEST(RegistrySearchTest, NoMoreTextAfterTheLoaderStops)
{
    const WantedValue wanted[] = {{"Software\\Game", "Path"}};
    RegistrySearch search(wanted);
    // The broken key line leaves no key open, which is what makes the next piece's architecture
    // line count: inside an open key it would be ignored. The broken line alone does not stop the
    // search, so Take still asks for more.
    EXPECT_TRUE(search.Take(Registry("[Software\\\\Game]\n\"Path\"=\"first\"\n[Broken\n")));
    EXPECT_FALSE(search.Take("#arch=win99\n")); // an unknown architecture stops the loader
    EXPECT_FALSE(search.Take("[Software\\\\Game]\n\"Path\"=\"later\"\n"));
    // A repeated key normally overrides the earlier value. Here the second one comes after the
    // stop, so the first value stands.
    EXPECT_EQ(search.Result(0).text, "first");
}

struct PassCase
{
    const char *name;
    // A std::string because some bodies hold NUL bytes. Those literals need the s suffix, as a
    // plain literal would be cut at its first NUL and the case would test a shorter file.
    std::string body;
    ValueState expected;
    // Cases that expect no key or no value leave this out, and the lookup's text must then be
    // empty.
    const char *text = "";
};

class SkippedLinesTest : public testing::TestWithParam<PassCase>
{};

// Keys nobody asked for are passed over up to the next key line after a blank line; these
// are the files where that shortcut must not change the answer.
TEST_P(SkippedLinesTest, SameAnswerAsReadingEveryLine)
{
    // The lookup is the same for all cases, so a body has to spell Software\Game in some form if
    // it is meant to be found.
    const std::string file = Registry(GetParam().body);
    const RegistryLookup lookup = LookUpValue(file, "Software\\Game", "Path");
    EXPECT_EQ(lookup.state, GetParam().expected);
    EXPECT_EQ(lookup.text, GetParam().text);
}

// A line ending in a backslash within hex data swallows the next line, even one that looks like a
// key, unless that line is blank. A NUL ends its line: before a bracket it hides the key, and
// after blanks it leaves a blank line that ends the hex data. Keys match after unescaping, so
// Soft\x0077are\x5cg\141me is Software\game, and doubled or trailing separators do not make
// another key. When a key is repeated, the later value wins, whatever its case.
INSTANTIATE_TEST_SUITE_P(
    Files, SkippedLinesTest,
    testing::Values(
        PassCase{"AfterBlankLine",
                 "\n[Software\\\\Other]\n\"a\"=\"b\"\n\n[Software\\\\Game]\n"
                 "\"Path\"=\"x\"\n",
                 ValueState::Text, "x"},
        PassCase{"AfterBlanksAndCr",
                 "[Software\\\\Other]\r\n\"a\"=hex:01,\\\r\n \t\r\n"
                 "  [Software\\\\Game]\r\n\"Path\"=\"x\"\r\n",
                 ValueState::Text, "x"},
        PassCase{"WithoutBlankLine",
                 "[Software\\\\Other]\n\"a\"=\"b\"\n[Software\\\\Game]\n"
                 "\"Path\"=\"x\"\n",
                 ValueState::Text, "x"},
        PassCase{"SwallowedByHexData",
                 "[Software\\\\Other]\n\"a\"=hex:01,02,\\\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                 ValueState::NoKey},
        PassCase{"IndentedAndSwallowed",
                 "[Software\\\\Other]\n\"a\"=hex:01,\\\n  [Software\\\\Game]\n\"Path\"=\"x\"\n",
                 ValueState::NoKey},
        PassCase{"BlankLineEndsHexData",
                 "[Software\\\\Other]\n\"a\"=hex:01,\\\n\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                 ValueState::Text, "x"},
        PassCase{"SwallowedThenRepeated",
                 "[Software\\\\Other]\n\"a\"=hex:01,\\\n[Software\\\\Game]\n\"Path\"=\"no\"\n\n"
                 "[Software\\\\Game]\n\"Path\"=\"yes\"\n",
                 ValueState::Text, "yes"},
        PassCase{"NulBeforeBracket",
                 "[Software\\\\Other]\n\"a\"=\"b\"\n\n\0[Software\\\\Game]\n\"Path\"=\"x\"\n"s,
                 ValueState::NoKey},
        PassCase{"NulInBlankLine",
                 "[Software\\\\Other]\n\"a\"=hex:01,\\\n \0junk\n[Software\\\\Game]\n"
                 "\"Path\"=\"x\"\n"s,
                 ValueState::Text, "x"},
        PassCase{"BracketsInsideValues",
                 "[Software\\\\Other]\n\"a\"=\"[Software\\\\\\\\Game]\"\n\"[x]\"=dword:1\n"
                 "  ;[Software\\\\Game]\n\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                 ValueState::Text, "x"},
        PassCase{
            "SubkeyThenOther",
            "[Software\\\\Game\\\\Sub]\n\"Path\"=\"x\"\n\n[Software\\\\Other]\n\"Path\"=\"y\"\n",
            ValueState::NoValue},
        PassCase{"LaterSpellingWins",
                 "[Software\\\\Game]\n\"Path\"=\"first\"\n\n[Software\\\\Other]\n\"Path\"=\"y\"\n"
                 "\n[software\\\\GAME]\n\"PATH\"=\"second\"\n\n[Software\\\\Other2]\n@=\"z\"\n",
                 ValueState::Text, "second"},
        PassCase{"ArchAfterBrokenKeyStops",
                 "[Software\\\\Other]\n\"a\"=\"b\"\n[Broken\n#arch=win99\n\n[Software\\\\Game]\n"
                 "\"Path\"=\"x\"\n",
                 ValueState::NoKey},
        PassCase{"ArchInsideKeyIgnored",
                 "[Software\\\\Other]\n#arch=win99\n\n[Software\\\\Game]\n\"Path\"=\"x\"\n",
                 ValueState::Text, "x"},
        PassCase{"EscapedSpellings",
                 "[\\x53oftware\\\\Other]\n\n[Soft\\x0077are\\x5cg\\141me]\n\"Path\"=\"x\"\n\n"
                 "[Software\\\\\\\\Gam\\x65\\\\]\n\"Pa\\x74h\"=\"y\"\n",
                 ValueState::Text, "y"},
        PassCase{"NearMissesAfterEscapedSeparator",
                 "[Software\\\\Gamf]\n\"Path\"=\"a\"\n\n[Software\\x5cGamf]\n\"Path\"=\"b\"\n\n"
                 "[Software\\\\Gam]\n\"Path\"=\"c\"\n\n[Software\\\\Game2]\n\"Path\"=\"d\"\n",
                 ValueState::NoKey}),
    CaseName<PassCase>);

// Long keys nobody asked for, in the shapes where the next key line cannot be jumped to:
// the search for it must not start over at every line.
TEST(SkippedLinesTest, LongKeysAreReadInLinearTime)
{
    // 8 MiB is enough for a search that restarts at every line to stand out clearly against one
    // that moves forward once.
    constexpr std::size_t Size = 8u << 20;
    // The ending comes after the size is reached, so the wanted key lies behind all the filler and
    // the reader has to get through the whole of it.
    const auto repeat = [](std::string start, std::string_view unit, std::string_view end) {
        start.reserve(Size + unit.size() + end.size());
        while (start.size() < Size) {
            start += unit;
        }
        return start + std::string(end);
    };
    const std::string other = Registry("[Software\\\\Other]\n");
    const std::string game = "[Software\\\\Game]\n\"Path\"=\"x\"\n";
    // In turn: no blank line before the game's key, a bracket in each value, a bracket in the
    // middle of each line, hex data that continues on every other line, and no further key at all.
    // The hex shape ends each pair with a line without a backslash, so the game's key line is not
    // swallowed.
    const std::vector<std::string> files = {
        repeat(other, "\"a\"=\"b\"\n", game), repeat(other, "\"a\"=\"[\"\n", "\n" + game),
        repeat(other, " x [\n", game),        repeat(other, "\"a\"=hex:01,\\\n  02\n", game),
        repeat(other, "\"a\"=\"b\"\n", ""),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        const RegistryLookup lookup = LookUpValue(files[i], "Software\\Game", "Path");
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, std::chrono::seconds(20)) << "shape " << i;
        // The last shape lacks the game's key; the others must still find it at the very end.
        EXPECT_EQ(lookup.state, i + 1 < files.size() ? ValueState::Text : ValueState::NoKey)
            << "shape " << i;
    }
}

TEST(KeyMatchTest, NamesWithBracketsAndOtherLetters)
{
    // The brackets within the first name are escaped, so the key line ends at the last one. The
    // other two lines are the same key in different case, once as raw UTF-8 and once as an escape,
    // each with a value the other lacks.
    const std::string file = Registry("[Software\\\\A\\[b\\]]\n\"v\"=\"brackets\"\n\n"
                                      "[Software\\\\\xc3\x84pfel]\n\"v\"=\"raw\"\n\n"
                                      "[Software\\\\\\x00e4pfel]\n\"w\"=\"escaped\"\n");
    EXPECT_EQ(LookUpValue(file, "Software\\A[b]", "v").text, "brackets");
    EXPECT_EQ(LookUpValue(file, "software\\a[B]", "V").text, "brackets");
    // The file has a capital Ä in the raw spelling, so this needs case folding beyond ASCII as
    // well as UTF-8 decoding.
    EXPECT_EQ(LookUpValue(file, "Software\\äpfel", "v").text, "raw");
    EXPECT_EQ(LookUpValue(file, "SOFTWARE\\ÄPFEL", "w").text, "escaped");
    // Folding changes case but keeps the accent, so a plain a does not match.
    EXPECT_EQ(LookUpValue(file, "Software\\apfel", "v").state, ValueState::NoKey);
}

// Reads the file through ReadRegistryText, checking the pieces as they come.
struct FileRead
{
    bool ok;
    std::string text;
    // Counts the pieces handed over, including the one at which the reader was told to stop.
    std::size_t pieces;
};

// The default for stopAfter is out of reach, so the whole file is read. The size limit comes
// before the buffer size in ReadRegistryText, the other way round from here.
FileRead ReadThrough(const fs::path &file, std::size_t bufferSize,
                     std::size_t maxSize = gamefolder::MaxRegistryFileSize,
                     std::size_t stopAfter = SIZE_MAX)
{
    FileRead read{false, {}, 0};
    read.ok = ReadRegistryText(
        file,
        [&](std::string_view piece) {
            EXPECT_FALSE(piece.empty());
            read.text += piece;
            // The piece is stored before the answer is given: with stopAfter at 1 the first piece
            // is kept and the callback returns false at once.
            return ++read.pieces < stopAfter;
        },
        maxSize, bufferSize);
    return read;
}

TEST(RegistryTextReadTest, PiecesAreWholeLinesOfTheFile)
{
    const TempTree tree;
    // Longer than the largest buffer below, so a line that does not fit in one read must still
    // arrive in one piece.
    const std::string longLine(200'000, 'x');
    // Among these are an empty file, files without a final line break, a lone CR at the end and a
    // NUL inside a line; none of them may lose or change a byte.
    const std::vector<std::string> texts = {"",
                                            "\n",
                                            "no line break",
                                            "one\ntwo",
                                            "one\ntwo\n",
                                            "\r\n\r\n\r",
                                            "cr\r\nlf\n\0nul\n"s,
                                            Sample,
                                            "a\n" + longLine + "\nb\n" + longLine,
                                            longLine};
    for (const std::string &text : texts) {
        const fs::path file = tree.WriteFile("system.reg", text);
        for (const std::size_t bufferSize : {1, 2, 3, 7, 64, 4096, 65536}) {
            std::string joined;
            std::size_t pieces = 0;
            const bool ok = ReadRegistryText(
                file,
                [&](std::string_view piece) {
                    // Worked out before the piece is added. The piece that completes the text may
                    // lack a line break, while an earlier one must end with it, because the search
                    // takes whole lines.
                    const bool last = joined.size() + piece.size() == text.size();
                    EXPECT_TRUE(!piece.empty() && (piece.back() == '\n' || last))
                        << "piece " << pieces << " with a buffer of " << bufferSize;
                    joined += piece;
                    ++pieces;
                    return true;
                },
                gamefolder::MaxRegistryFileSize, bufferSize);
            // This holds for the empty file too: it is read successfully although no piece is
            // handed over.
            EXPECT_TRUE(ok);
            EXPECT_EQ(joined, text) << "with a buffer of " << bufferSize;
        }
    }
}

TEST(RegistryTextReadTest, StopsTakingButStillChecksTheSize)
{
    const TempTree tree;
    const fs::path file = tree.WriteFile("system.reg", "one\ntwo\nthree\n");
    // The text has 14 bytes and the buffer takes exactly its first line of 4. Stopping after that
    // piece is a success, not a read error.
    const FileRead stopped = ReadThrough(file, 4, 100, 1);
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(stopped.text, "one\n");
    EXPECT_EQ(stopped.pieces, 1u);
    // The callback stops after the first line here too, yet a limit of 13 refuses the file of 14
    // bytes. The next check shows that a size equal to the limit is allowed.
    EXPECT_FALSE(ReadThrough(file, 4, 13, 1).ok);
    EXPECT_TRUE(ReadThrough(file, 4, 14).ok);
}

// A file longer than its size said (one that grows while Wine rewrites it, or a /proc file
// whose size reads as 0) is refused once too much has come, after a stop as well.
TEST(RegistryTextReadTest, RefusesAFileThatTurnsOutTooLong)
{
    const fs::path grows = "/proc/self/status";
    std::error_code error;
    // The size is asked for only once the path is known to be a regular file. A failing file_size
    // returns a nonzero value, so an error leads to the skip as well.
    if (!fs::is_regular_file(grows, error) || fs::file_size(grows, error) != 0) {
        GTEST_SKIP() << "needs a /proc file that reports a size of 0";
    }
    // A reported size of 0 passes any check made beforehand, so the refusal has to come from
    // counting the bytes that are read.
    EXPECT_FALSE(ReadThrough(grows, 64, 100).ok);
    EXPECT_FALSE(ReadThrough(grows, 64, 100, 1).ok);
    const FileRead whole = ReadThrough(grows, 64, 1 << 20);
    EXPECT_TRUE(whole.ok);
    // More than 100 bytes came with the wider limit, which shows that the two refusals above were
    // due to the size.
    EXPECT_GT(whole.text.size(), 100u);
}

TEST(RegistryTextReadTest, RefusesWhatReadRegistryFileRefuses)
{
    const TempTree tree;
    EXPECT_FALSE(ReadThrough(tree.Root() / "missing.reg", 64).ok);
    EXPECT_FALSE(ReadThrough(tree.MakeFolder("folder.reg"), 64).ok);
    const fs::path file = tree.WriteFile("system.reg", "0123456789");
    EXPECT_FALSE(ReadThrough(file, 64, 9).ok);
    // The limit is inclusive: 10 bytes pass a limit of 10 and fail one of 9.
    EXPECT_TRUE(ReadThrough(file, 64, 10).ok);
}

// The lookup through small buffers gives what the whole text gives.
TEST(RegistryTextReadTest, SearchThroughSmallBuffers)
{
    const TempTree tree;
    const fs::path file = tree.WriteFile("system.reg", Sample);
    // Each buffer size moves the points where reads end, so they fall at different places within
    // keys, escapes and folded hex data.
    for (std::size_t bufferSize = 1; bufferSize <= 90; ++bufferSize) {
        RegistrySearch search(Wanted);
        // What Take returns goes straight back to the reader, so a search that wants no more text
        // also ends the delivery of pieces. That still counts as a successful read.
        ASSERT_TRUE(ReadRegistryText(
            file, [&](std::string_view piece) { return search.Take(piece); },
            gamefolder::MaxRegistryFileSize, bufferSize));
        for (std::size_t i = 0; i < Wanted.size(); ++i) {
            ExpectSame(search.Result(i),
                       LookUpValue(Sample, Wanted[i].keyPath, Wanted[i].valueName),
                       "buffer of " + std::to_string(bufferSize));
        }
    }
}

// A registry of more than one read, the game's key line cut by the end of the first one.
TEST(FindSaveFolderBufferTest, KeyLineAcrossTheFirstRead)
{
    const TempTree tree;
    tree.MakeFolder("prefix/drive_c/Program Files/ZOMAR/DATA_S");
    tree.Link("prefix/dosdevices/c:", "../drive_c");
    // The expected path goes through the drive link as it stands; it is not resolved to drive_c.
    const fs::path saves = tree.Root() / "prefix/dosdevices/c:/Program Files/ZOMAR/DATA_S";
    const std::string game = GameKeyLine + "\r\n\"Path\"=\"C:\\\\Program Files\\\\ZOMAR\"\r\n";
    const std::string filler = Block("[Software\\\\Classes\\\\CLSID\\\\{1234}] 1", Certificate);
    // The number of bytes of the game's block that the first read gets. The key line takes 82
    // bytes with its CR LF, so 0 to 20 cut at or within the key line, and 90 to 94 cut around the
    // start of the path: 93 falls between the two backslashes after the drive.
    for (const std::size_t cutInto : {0, 1, 2, 20, 90, 91, 92, 93, 94}) {
        std::string text = Registry("");
        // The extra 1 leaves room for at least the two line breaks added below; without it the
        // unsigned pad could wrap around.
        while (text.size() + filler.size() + 1 < gamefolder::RegistryReadBufferSize - cutInto) {
            text += filler;
        }
        // Fills up to the exact offset with a line of spaces: if 10 bytes are left, 8 are spaces
        // and 2 are line breaks. The spaces still make a blank line in front of the key.
        const std::size_t pad = gamefolder::RegistryReadBufferSize - cutInto - text.size() - 2;
        text.append("\n").append(pad, ' ').append("\n");
        ASSERT_EQ(text.size() + cutInto, gamefolder::RegistryReadBufferSize);
        // The block after the game's key keeps its lines from being the end of the file.
        text += game + Block("[System\\\\Other] 1", Certificate);
        tree.WriteFile("prefix/system.reg", text);
        EXPECT_EQ(gamefolder::FindSaveFolder({(tree.Root() / "prefix").string(), ""}), saves)
            << cutInto << " bytes of the key's block in the first read";
    }
}

// Random mixes of the sample's blocks, junk and cuts: the search fed through a file with
// a random small buffer answers as the whole text does.
TEST(RegistryTextReadTest, RandomFilesThroughRandomBuffers)
{
    // Some parts are harmful only in combination: a hex line that swallows what follows, a lone
    // CR, and a value without a line break that runs into the next part. The architecture and
    // broken key lines can end the search early.
    const std::vector<std::string> parts = {
        Block(GameKeyLine, "\"Path\"=\"C:\\\\A\"\n"),
        Block("[Software\\\\Other] 1", Certificate),
        "\"a\"=hex:01,\\\n",
        "  [Software\\\\Microsoft]\n",
        "\n",
        " \r\n",
        "\"Path\"=\"C:\\\\B\"\n",
        "#arch=win32\n",
        "[Broken\n",
        "\0x\n"s,
        "\r",
        "@=\"[\"\n",
        "\"Path\"=str(2):\"C:\\\\C\"",
    };
    const TempTree tree;
    std::mt19937 random(65536);
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::uniform_int_distribution<int> count(0, 30);
    std::uniform_int_distribution<std::size_t> buffer(1, 300);
    for (int round = 0; round < 300; ++round) {
        std::string text = Registry("");
        for (int n = count(random); n > 0; --n) {
            text += parts[pick(random)];
        }
        const fs::path file = tree.WriteFile("system.reg", text);
        RegistrySearch search(Wanted);
        ASSERT_TRUE(ReadRegistryText(
            file, [&](std::string_view piece) { return search.Take(piece); },
            gamefolder::MaxRegistryFileSize, buffer(random)));
        for (std::size_t i = 0; i < Wanted.size(); ++i) {
            // The text is printed with its control characters escaped, since a NUL or CR would
            // otherwise be invisible in the message.
            ExpectSame(search.Result(i), LookUpValue(text, Wanted[i].keyPath, Wanted[i].valueName),
                       testing::PrintToString(text));
        }
    }
}

} // namespace
