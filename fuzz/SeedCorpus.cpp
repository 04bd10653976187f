// fuzz_seeds: writes the generated seed inputs of both fuzzers into corpus/<fuzzer>/.
//   fuzz_seeds <corpus folder>
// The seeds are committed; run this only to regenerate them. Regression inputs found by the
// fuzzers live beside them under names of their own and are not touched.

#include "tests/support/RegistryText.h"
#include "tests/support/SaveBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The harnesses read their controls from the end of the input, most significant byte first.
class Tail
{
public:
    Tail &Byte(std::uint8_t b)
    {
        consumed_.push_back(b);
        return *this;
    }
    Tail &Plan(std::uint8_t call, std::uint8_t kind) { return Byte(kind).Byte(call); }
    // A value read with ConsumeIntegralInRange(-2, 257).
    Tail &Field(int value)
    {
        const auto raw = static_cast<unsigned>(value + 2);
        return Byte(static_cast<std::uint8_t>(raw >> 8)).Byte(static_cast<std::uint8_t>(raw));
    }
    Bytes AppendTo(Bytes content) const
    {
        content.insert(content.end(), consumed_.rbegin(), consumed_.rend());
        return content;
    }
    // fuzz_load lists the rosters for an input whose length is a multiple of four: the content
    // grows by zeros to make it one.
    Bytes AppendListingRosters(Bytes content) const
    {
        content.resize(content.size() + (4 - (content.size() + consumed_.size()) % 4) % 4);
        return AppendTo(std::move(content));
    }

private:
    Bytes consumed_;
};

// Fault kinds as FaultPlan::FromBits reads them; the high nibble picks the errno.
constexpr std::uint8_t NoFault = 0, ErrorFault = 1, Interrupt = 2, Short = 3, Zero = 4;
constexpr std::uint8_t WithEnospc = 0x10;

// Edit kinds in the order of EditKind.
enum Kind : std::uint8_t {
    BusyoOk,
    BusyoPresetOk,
    BusyoCancel,
    KyotenOk,
    KyotenPresetOk,
    KyotenUnchangedOk,
    KyotenCancel,
    TreasuryFleetFields,
    TreasuryFleetPreset,
};

Tail &Edit(Tail &tail, Kind kind, std::uint8_t index, std::vector<int> values)
{
    tail.Byte(kind).Byte(index);
    values.resize(7, 0);
    for (int v : values)
        tail.Field(v);
    return tail;
}

Bytes FirstBytes(const Bytes &bytes, std::size_t count)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size())));
}

// A save laid out by the format: named busyo and kyoten of several houses, every slot of both
// blocks used. Zeros elsewhere unless randomFiller; sizes below the smallest save give the
// same layout cut off there.
Bytes SyntheticSave(std::size_t size, bool randomFiller, std::int32_t treasury)
{
    SaveBuilder save(static_cast<std::uint32_t>(size), std::max(size, SmallestSave));
    if (!randomFiller)
        std::fill(save.bytes().begin(), save.bytes().end(), 0);
    const Bytes names[] = {
        {0x91, 0xBE, 0x98, 0x59},                         // 太郎
        {0xFB, 0xFC, 0x8B, 0xB4, 0x00},                   // 髙橋, NUL-ended
        {0x87, 0x40, 0x81, 0x60, 0xB1, 0xB2, 0xB3, 0x41}, // ①～ｱｲｳA
        {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x8B},
        {0x80, 0xA0, 0xFD, 0x8B, 0x20, 0x00}, // not CP932
    };
    // Names go in as they are, with no NULs after them: on a random filler they run on.
    for (std::size_t i = 0; i < BusyoCount; ++i) {
        const auto code = static_cast<std::uint8_t>(i % 25); // codes 0..24, some above 22
        save.At(BusyoAt(i), names[i % 5])
            .Busyo(i, code)
            .At(BusyoAt(i) + BusyoValueBytes[0], {static_cast<std::uint8_t>(i * 7)})
            .At(BusyoAt(i) + BusyoValueBytes[1], {255});
    }
    for (std::size_t i = 0; i < BlockBSlots; ++i) {
        const auto code = static_cast<std::uint8_t>(i % 23);
        save.At(KyotenAt(i), FirstBytes(names[i % 5], KyotenNameWidth))
            .Kyoten(i, code)
            .At(KyotenAt(i) + KyotenValuesAt, {10})
            .At(KyotenAt(i) + KyotenCopiesAt, {20}) // the two copies differ
            .At(KyotenAt(i) + KyotenValuesAt + 5, {255});
    }
    save.Treasury(treasury).Fleet({1, 2, 3, 4, 5, 6});
    save.bytes().resize(size);
    return save.bytes();
}

Tail EveryEdit()
{
    Tail tail;
    tail.Plan(0, NoFault).Plan(0, NoFault).Byte(1).Byte(9);
    Edit(tail, BusyoOk, 3, {300, -1, 128, 255});
    Edit(tail, BusyoPresetOk, 101, {});
    Edit(tail, BusyoCancel, 7, {});
    Edit(tail, KyotenOk, 61, {0, 1, 2, 3, 4, 5, 257});
    Edit(tail, KyotenPresetOk, 0, {});
    Edit(tail, KyotenUnchangedOk, 5, {});
    Edit(tail, KyotenCancel, 62, {});
    Edit(tail, TreasuryFleetFields, 0, {-2, 0, 255, 256, 20, 7, 1});
    Edit(tail, TreasuryFleetPreset, 0, {});
    return tail;
}

void LoadSeeds(const fs::path &folder)
{
    const Tail plain = Tail().Plan(0, NoFault).Plan(0, NoFault).Byte(0).Byte(0);
    WriteFile(folder / "seed-smallest", plain.AppendTo(SyntheticSave(SmallestSave, false, 1000)));
    WriteFile(folder / "seed-every-edit",
              EveryEdit().AppendTo(SyntheticSave(25000, false, 900000)));
    WriteFile(folder / "seed-random-filler", EveryEdit().AppendTo(SyntheticSave(20480, true, 5)));
    WriteFile(folder / "seed-rosters-every-edit",
              EveryEdit().AppendListingRosters(SyntheticSave(25000, false, 900000)));
    WriteFile(folder / "seed-rosters-random-filler",
              EveryEdit().AppendListingRosters(SyntheticSave(20480, true, 5)));
    WriteFile(folder / "seed-one-byte-short",
              plain.AppendTo(SyntheticSave(SmallestSave - 1, false, 0)));
    WriteFile(folder / "seed-empty", {});
    // A negative treasury is shown as 0 and written back as 0; the save runs out of disk.
    Tail enospc;
    enospc.Plan(0, NoFault).Plan(5, ErrorFault | WithEnospc).Byte(1).Byte(1);
    Edit(enospc, TreasuryFleetFields, 0, {100, 9, 9, 9, 9, 9, 9});
    WriteFile(folder / "seed-negative-treasury-enospc",
              enospc.AppendTo(SyntheticSave(65536, false, -5)));
    // Short and interrupted transfers are retried; a zero-length read ends the load.
    WriteFile(folder / "seed-short-load-interrupted-save",
              Tail()
                  .Plan(3, Short)
                  .Plan(3, Interrupt)
                  .Byte(0)
                  .Byte(0)
                  .AppendTo(SyntheticSave(19400, false, 77)));
    WriteFile(folder / "seed-zero-read", Tail()
                                             .Plan(5, Zero)
                                             .Plan(0, NoFault)
                                             .Byte(0)
                                             .Byte(0)
                                             .AppendTo(SyntheticSave(SmallestSave, false, 1)));
}

std::string Registry(const std::string &arch, const std::string &body)
{
    return reg::FileHeader("#arch=" + arch) + body;
}

const std::string AppPaths =
    "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE] 1797731820\n"
    "#time=1dd902566cc7ac2\n";

// The tree byte: bit 0 no drive link, bit 1 no Data_S folder, bit 2 Data_S as a file,
// bit 3 other letter cases, bit 4 near-miss siblings, bits 5..7 which letters change.
void WriteRegistry(const fs::path &file, const std::string &text, std::uint8_t tree)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(tree);
    WriteFile(file, bytes);
}

void RegistrySeeds(const fs::path &folder)
{
    const std::string plain =
        Registry("win32", "\n" + AppPaths +
                              "@=\"C:\\\\Program Files\\\\ZOMAR\\\\ZOMAR1.EXE\"\n"
                              "\"Path\"=\"C:\\\\Program Files\\\\ZOMAR\"\n");
    WriteRegistry(folder / "seed-plain", plain, 0x00);
    WriteRegistry(folder / "seed-other-case-near-misses", plain, 0x08 | 0x10 | 0xA0);
    WriteRegistry(folder / "seed-no-drive-link", plain, 0x01);
    WriteRegistry(folder / "seed-save-folder-is-file", plain, 0x02 | 0x04);
    WriteRegistry(folder / "seed-escapes",
                  Registry("win64", "\n[software\\\\microsoft\\\\windows\\\\currentversion\\\\"
                                    "app paths\\\\zomar1.exe]\n"
                                    "\"PATH\"=str(2):\"D:\\\\\\x30b2\\x30fc\\x30e0\\\\\\x00e9A "
                                    "\\\"x\\\"\\\\\"\n"),
                  0x08);
    WriteRegistry(folder / "seed-wow64",
                  Registry("win64", "\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\"
                                    "CurrentVersion\\\\App Paths\\\\ZOMAR1.EXE]\n"
                                    "\"Path\"=\"c:/Games//ZOMAR/\"\n"),
                  0x00);
    WriteRegistry(folder / "seed-not-text",
                  Registry("win32", "\n" + AppPaths +
                                        "\"Path\"=hex(1):43,00,3a,00,00,00\n"
                                        "\"Other\"=dword:0000012c\n"),
                  0x00);
    WriteRegistry(
        folder / "seed-link",
        Registry("win64", "\n[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion"
                          "\\\\App Paths] 1797731820\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,"
                          "52,00,\\\n  65,00\n\n" +
                              AppPaths + "\"Path\"=\"C:\\\\ZOMAR\"\n"),
        0x10);
    WriteRegistry(folder / "seed-cut-in-string",
                  Registry("win32", "\n" + AppPaths + "\"Path\"=\"C:\\\\Program Fi"), 0x00);
    WriteRegistry(folder / "seed-bad-header", "WINE REGISTRY Version 1\n\n" + AppPaths, 0x00);
    WriteRegistry(folder / "seed-leads-out",
                  Registry("win32", "\n" + AppPaths + "\"Path\"=\"C:\\\\..\\\\..\\\\etc\"\n"),
                  0x00);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    fs::create_directories(corpus / "fuzz_load");
    fs::create_directories(corpus / "fuzz_registry");
    LoadSeeds(corpus / "fuzz_load");
    RegistrySeeds(corpus / "fuzz_registry");
    return 0;
}
