// The index of the backups: what it keeps of each copy, that it survives its own damage
// without costing a copy, and its small changes (pin, note) made durably.

#include "savedata/BackupIndex.h"
#include "tests/support/FaultLayer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace savedata;
using namespace testing_support;
using namespace test_support;
namespace fs = std::filesystem;

namespace {

// The cast hands the characters to the hash as raw bytes, so the digest covers exactly the text,
// with no terminating NUL.
FileDigest DigestOfText(std::string_view text)
{
    Sha256 sum;
    sum.Update({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
    return sum.Finish();
}

// Gives each test its own backups folder inside a fresh scratch folder. The helpers write and read
// there with plain streams, so the checks do not lean on the code under test.
class Index : public ::testing::Test
{
protected:
    void SetUp() override { fs::create_directories(folder); }

    // A copy in the folder with that content.
    std::string Copy(const std::string &name, std::string_view content)
    {
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // file before the name is returned. Binary mode keeps the bytes as given.
        std::ofstream(folder / name, std::ios::binary) << content;
        return name;
    }

    std::string IndexText() const
    {
        std::ifstream in(folder / std::string(BackupIndexName), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder dir;
    // Initialised from dir, so it must stay declared after it.
    fs::path folder = dir.path() / "backups";
};

TEST_F(Index, KeepsEveryFieldOfEveryEntryAcrossAWrite)
{
    const std::vector<BackupEntry> entries = {
        {"save.001.1a2b3c4d.20261220T041500.123456Z.00.bak", BackupOrigin::BeforeSave,
         DigestOfText("a"), false, ""},
        // Names and notes with tabs, newlines, '%' and Japanese keep every byte.
        {"save 001 セーブ\n.001.00000000.20261220T041500.123456Z.01.bak",
         BackupOrigin::GamesVersion, DigestOfText("b"), true, "関ヶ原の前\tタブ\n改行 100%"},
        {"x.bak", BackupOrigin::BeforeRestore, DigestOfText("c"), false, ""},
        {"y.bak", BackupOrigin::LeftUnfinished, DigestOfText("d"), true, "n"},
        {"z.bak", BackupOrigin::Unknown, DigestOfText("e"), false, ""},
    };
    // None of these names exists as a file in the folder: adding an entry does not ask for the
    // copy, while setting a note on a missing copy is refused with ENOENT.
    for (const BackupEntry &entry : entries)
        ASSERT_TRUE(AddBackupEntry(PosixFiles(), folder, entry));
    // The vectors are compared in order, so entries must come back in the order they were added.
    EXPECT_EQ(ReadBackupIndex(PosixFiles(), folder), entries);
    EXPECT_EQ(DecodeBackupIndex(EncodeBackupIndex(entries)), entries);
    // One line an entry, the header and the seal around them.
    const std::string text = IndexText();
    // Five entries, the header and the seal make 7. The second entry has a newline in its name and
    // one in its note, so writing them unescaped would give 9.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
}

TEST_F(Index, ADamagedOrMissingIndexIsEmptyAndCostsNoCopy)
{
    const std::string name = Copy("save.001.00000000.20261220T041500.123456Z.00.bak", "copy");
    ASSERT_TRUE(AddBackupEntry(PosixFiles(), folder,
                               {name, BackupOrigin::BeforeSave, DigestOfText("copy"), true, "k"}));
    const std::string good = IndexText();
    // Every byte flipped in turn, and every cut, spoils the seal: nothing half-read.
    for (std::size_t at = 0; at < good.size(); ++at) {
        std::string damaged = good;
        // Flipping the lowest bit always changes the byte, '0' into '1' for example, so the
        // damaged text never equals the good one.
        damaged[at] ^= 0x01;
        EXPECT_FALSE(DecodeBackupIndex(damaged)) << at;
        // The cuts run from length 0 to one byte short of the whole, so an empty text must be
        // refused too.
        EXPECT_FALSE(DecodeBackupIndex(std::string_view(good).substr(0, at))) << at;
    }
    std::ofstream(folder / std::string(BackupIndexName), std::ios::binary) << "junk";
    EXPECT_TRUE(ReadBackupIndex(PosixFiles(), folder).empty());
    fs::remove(folder / std::string(BackupIndexName));
    EXPECT_TRUE(ReadBackupIndex(PosixFiles(), folder).empty());
    EXPECT_TRUE(fs::exists(folder / name));
    // A pin set again enters the copy anew, its hash read from it.
    ASSERT_TRUE(SetBackupPin(PosixFiles(), folder, name, true));
    const auto entries = ReadBackupIndex(PosixFiles(), folder);
    ASSERT_EQ(entries.size(), 1u);
    // BeforeSave stood only in the lost index and cannot be read back from the copy's bytes, so
    // the new entry has to say Unknown.
    EXPECT_EQ(entries[0].origin, BackupOrigin::Unknown);
    EXPECT_EQ(entries[0].digest, DigestOfText("copy"));
    EXPECT_TRUE(entries[0].pinned);
}

TEST_F(Index, PinsAndNotesChangeOneEntryOnly)
{
    const std::string a = Copy("a.bak", "A"), b = Copy("b.bak", "B");
    for (const auto &name : {a, b})
        ASSERT_TRUE(AddBackupEntry(
            PosixFiles(), folder, {name, BackupOrigin::BeforeSave, DigestOfText(name), false, ""}));
    ASSERT_TRUE(SetBackupPin(PosixFiles(), folder, b, true));
    ASSERT_TRUE(SetBackupNote(PosixFiles(), folder, b, "長篠の後"));
    // Clearing a note that is already empty counts as success, not as an error.
    ASSERT_TRUE(SetBackupNote(PosixFiles(), folder, a, ""));
    auto entries = ReadBackupIndex(PosixFiles(), folder);
    // Entries keep the order of adding, so index 0 is a and index 1 is b in the checks below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].pinned);
    EXPECT_EQ(entries[0].note, "");
    EXPECT_TRUE(entries[1].pinned);
    EXPECT_EQ(entries[1].note, "長篠の後");
    ASSERT_TRUE(SetBackupPin(PosixFiles(), folder, b, false));
    EXPECT_FALSE(ReadBackupIndex(PosixFiles(), folder)[1].pinned);

    ASSERT_TRUE(ForgetBackups(PosixFiles(), folder, {a}));
    entries = ReadBackupIndex(PosixFiles(), folder);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].fileName, b);
}

TEST_F(Index, RefusesWhatItCannotKeep)
{
    const std::string a = Copy("a.bak", "A");
    // A file name that cannot be used gives ENOENT, a note that cannot be kept gives EINVAL. In
    // the UTF-8 row, 0x82 is a continuation byte with no lead byte before it.
    const struct
    {
        const char *name;
        std::string file, note;
        int error;
    } rows[] = {
        {"no such copy", "gone.bak", "", ENOENT},
        {"a path, not a name", "../a.bak", "", ENOENT},
        {"the index itself", std::string(BackupIndexName), "", ENOENT},
        {"a note too long", a, std::string(LongestNote + 1, 'x'), EINVAL},
        {"a note that is not UTF-8", a, "\x82\xa0", EINVAL},
        {"an overlong form", a, "\xc0\xaf", EINVAL},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so an ENOENT left by the row before cannot pass for this one's.
        errno = 0;
        EXPECT_FALSE(SetBackupNote(PosixFiles(), folder, row.file, row.note));
        EXPECT_EQ(errno, row.error);
    }
    // The note rows name a copy that does exist, so this also shows that a refused note does not
    // enter its copy.
    EXPECT_TRUE(ReadBackupIndex(PosixFiles(), folder).empty());
    // Exactly LongestNote bytes is still accepted; the table above refuses one more.
    EXPECT_TRUE(SetBackupNote(PosixFiles(), folder, a, std::string(LongestNote, 'x')));
}

// Each call of a change failing in turn: the change is refused or made, and the index read
// afterwards is the old one or the new one, never lost.
TEST_F(Index, AChangeFailingAtAnyCallLeavesTheOldIndexOrTheNew)
{
    const std::string a = Copy("a.bak", "A");
    ASSERT_TRUE(AddBackupEntry(PosixFiles(), folder,
                               {a, BackupOrigin::GamesVersion, DigestOfText("A"), false, ""}));
    const auto before = ReadBackupIndex(PosixFiles(), folder);
    // Strikes nothing: this clean run only counts and names the calls, which sets the range of the
    // loop below.
    FaultLayer probe;
    ASSERT_TRUE(SetBackupPin(probe, folder, a, true));
    const auto after = ReadBackupIndex(PosixFiles(), folder);
    for (int n = 0; n < probe.TotalCalls(); ++n) {
        SCOPED_TRACE(std::to_string(n) + " " +
                     CallName(probe.Trace()[static_cast<std::size_t>(n)]));
        // Unpins through the real files, so every round starts from the state in before. Otherwise
        // a pin made in an earlier round would hide what this one did.
        ASSERT_TRUE(SetBackupPin(PosixFiles(), folder, a, false));
        FaultLayer files;
        files.StrikeAtCallNumber(static_cast<unsigned>(n), Fault::Error, EIO);
        const bool changed = SetBackupPin(files, folder, a, true);
        // Read without the fault layer, so the struck call can affect only the change and not this
        // look at its result.
        const auto now = ReadBackupIndex(PosixFiles(), folder);
        // A change that reports success despite the fault must really be there. One that reports
        // failure may have left either index, but nothing else, such as an empty or partial list.
        if (changed)
            EXPECT_EQ(now, after);
        else
            EXPECT_TRUE(now == before || now == after);
        // The error paths must close what they opened, whichever call failed.
        EXPECT_EQ(files.OpenDescriptors(), 0);
    }
}

} // namespace
