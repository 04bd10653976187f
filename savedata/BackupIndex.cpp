/*
 * Keeps one text file in the backup folder that records each known copy's origin, digest, pin and
 * note, and the digest last written to each save. Changes go through ChangeIndex, which takes the
 * lock file, decodes the index, lets a callback edit the content in memory and writes the whole
 * index again. ReadBackupIndex and WrittenContent only read and take no lock. Nothing is cached
 * between calls, so the files in the folder are the only state that editors share. A copy the
 * index does not know can still be pinned or given a note, since its digest is then taken from its
 * own bytes.
 */
#include "savedata/BackupIndex.h"

#include "savedata/DurableFile.h"
#include "savedata/SaveFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>

namespace savedata {

namespace fs = std::filesystem;

namespace {

// One entry a line; the last line seals everything above it:
//   zomar-editor backups index 1
//   <copy's name> TAB <origin> TAB <sha-256> TAB <0|1 pinned> TAB <note>
//   end <sha-256 of the lines above>
// Names and notes escape control bytes and '%' as %XX, so a line is always one entry.
constexpr std::string_view Header = "zomar-editor backups index 1\n";
// The trailing space is part of the word: Decode cuts off exactly this many characters and takes
// the rest of the line as the digest.
constexpr std::string_view SealWord = "end ";
constexpr std::uint64_t LargestIndex = 4ull << 20;
// Another editor holds the lock only while it writes the index: some milliseconds.
constexpr int LockAttempts = 200;
// 200 attempts with 5 ms between them give up after about one second, and the change then fails.
constexpr auto LockPause = std::chrono::milliseconds(5);

// The words stand in the file, so changing one makes Decode refuse indexes that hold the old one.
// Each BackupOrigin value needs a row, because Encode uses the row it finds without checking that
// there is one.
constexpr std::array<std::pair<BackupOrigin, std::string_view>, 5> OriginWords = {{
    {BackupOrigin::Unknown, "unknown"},
    {BackupOrigin::BeforeSave, "before-save"},
    {BackupOrigin::BeforeRestore, "before-restore"},
    {BackupOrigin::GamesVersion, "games-version"},
    {BackupOrigin::LeftUnfinished, "left-unfinished"},
}};

// Lower case only, for writing and reading alike: a digest or escape with 'A' to 'F' does not
// parse.
constexpr std::string_view HexDigits = "0123456789abcdef";
// A line "written TAB <save's copy prefix> TAB <sha-256>": what the editor's last verified
// write of that save left in it, so a later load knows that content as the editor's own.
constexpr std::string_view WrittenWord = "written";

// At most one mark per prefix is kept by NoteVerifiedSave, which removes the old one before it
// adds the new.
struct WrittenMark
{
    std::string prefix;
    FileDigest digest{};
    bool operator==(const WrittenMark &) const = default;
};

// All that one index file holds. Both lists keep the order of the lines, and Encode writes the
// entries before the marks.
struct IndexContent
{
    std::vector<BackupEntry> entries;
    std::vector<WrittenMark> written;
};

// High half first, so the byte 0xA7 becomes "a7" and a digest becomes twice as many characters as
// it has bytes.
std::string Hex(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += HexDigits[b >> 4];
        out += HexDigits[b & 15];
    }
    return out;
}

int HexValue(char c)
{
    const auto at = HexDigits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Takes exactly two digits per byte, so 64 characters for a SHA-256. On false the digest may
// already be partly overwritten, and the callers here drop it.
bool ParseDigest(std::string_view text, FileDigest &digest)
{
    if (text.size() != 2 * digest.size())
        return false;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int high = HexValue(text[2 * i]), low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        digest[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

FileDigest DigestOf(std::string_view text)
{
    Sha256 sum;
    sum.Update({reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
    return sum.Finish();
}

// Tab and newline are below 0x20, so neither can split a field or a line. '%' is escaped too,
// which keeps the way back unambiguous: "50%" is stored as "50%25". Bytes from 0x80 up pass
// unchanged, so UTF-8 stays readable; the cast to unsigned keeps them from comparing as negative.
std::string Escape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            out += '%';
            out += HexDigits[byte >> 4];
            out += HexDigits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes Escape. A '%' without two lower-case hex digits after it gives nullopt, which makes the
// whole index count as damaged.
std::optional<std::string> Unescape(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text: in "%4" the index i + 2 is 2, equal to the size,
        // so it is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return out;
}

// Always gives at least one field and keeps empty ones, so an entry with an empty note still has
// its five fields. The views point into the line and live no longer than its text.
std::vector<std::string_view> Split(std::string_view line, char separator)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
        line.remove_prefix(at + 1);
    }
}

// A line is taken whole or not at all: five fields, a pin of exactly 0 or 1, a known origin, a
// non-empty name and a full digest.
std::optional<BackupEntry> ParseEntry(std::string_view line)
{
    const auto fields = Split(line, '\t');
    if (fields.size() != 5 || (fields[3] != "0" && fields[3] != "1"))
        return std::nullopt;
    BackupEntry entry;
    const auto name = Unescape(fields[0]);
    const auto note = Unescape(fields[4]);
    const auto origin = std::find_if(OriginWords.begin(), OriginWords.end(),
                                     [&](const auto &word) { return word.second == fields[1]; });
    if (!name || name->empty() || !note || origin == OriginWords.end() ||
        !ParseDigest(fields[2], entry.digest))
        return std::nullopt;
    entry.fileName = *name;
    entry.origin = origin->first;
    entry.pinned = fields[3] == "1";
    entry.note = *note;
    return entry;
}

// Three fields against an entry's five, so a copy whose name is "written" cannot be mistaken for a
// mark.
std::optional<WrittenMark> ParseWritten(std::string_view line)
{
    const auto fields = Split(line, '\t');
    WrittenMark mark;
    if (fields.size() != 3 || fields[0] != WrittenWord)
        return std::nullopt;
    const auto prefix = Unescape(fields[1]);
    if (!prefix || !ParseDigest(fields[2], mark.digest))
        return std::nullopt;
    mark.prefix = *prefix;
    return mark;
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms or surrogates.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        // 0x80 to 0xC1 and everything from 0xF5 up can never start a character, so they fall
        // through to false. The masks keep the lead byte's payload bits.
        if (lead < 0x80)
            length = 1, code = lead;
        else if (lead >= 0xC2 && lead < 0xE0)
            length = 2, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead < 0xF0)
            length = 3, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead < 0xF5)
            length = 4, code = lead & 0x07;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length, to refuse overlong forms.
        // E2 82 AC gives 0x20AC, at least 0x800, and passes; E0 80 80 gives 0 and fails. ED A0 80
        // gives 0xD800, a surrogate, and fails as well.
        static constexpr std::array<std::uint32_t, 5> Smallest = {0, 0, 0x80, 0x800, 0x10000};
        if (code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        i += length;
    }
    return true;
}

fs::path IndexPath(const fs::path &folder, std::string_view suffix = {})
{
    return folder / (std::string(BackupIndexName) + std::string(suffix));
}

// The index's lock, held for as long as this object lives.
class IndexLock
{
public:
    // Creates the lock file or, when it exists already, opens it. Only EWOULDBLOCK, another
    // holder, is worth waiting for; any other error ends the attempts at once. The constructor
    // does not report failure, so callers must ask Held().
    IndexLock(FileLayer &files, const fs::path &folder) : files_(files)
    {
        const fs::path path = IndexPath(folder, ".lock");
        fd_ = files.Create(path.c_str());
        if (fd_ < 0 && errno == EEXIST)
            fd_ = files.Open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        for (int attempt = 0; fd_ >= 0 && !locked_ && attempt < LockAttempts; ++attempt) {
            locked_ = files.Lock(fd_) == 0;
            if (!locked_ && errno != EWOULDBLOCK)
                break;
            if (!locked_)
                std::this_thread::sleep_for(LockPause);
        }
    }
    ~IndexLock()
    {
        if (fd_ >= 0) {
            // Closing may change errno, while callers of a failed change still want to read its
            // cause, so it is put back.
            const int error = errno;
            files_.Close(fd_);
            errno = error;
        }
    }
    IndexLock(const IndexLock &) = delete;
    IndexLock &operator=(const IndexLock &) = delete;
    bool Held() const { return locked_; }

private:
    FileLayer &files_;
    int fd_ = -1;
    bool locked_ = false;
};

// Declared ahead because the functions that read and write the file come before the definitions.
std::string Encode(const IndexContent &content);
std::optional<IndexContent> Decode(std::string_view text);

bool WriteIndex(FileLayer &files, const fs::path &folder, const IndexContent &content)
{
    // A stopped earlier run's temporary index goes first: we hold the lock.
    const std::string text = Encode(content);
    return WriteDurably(files, IndexPath(folder, ".tmp"), IndexPath(folder),
                        {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()});
}

// The entries; empty when there is no index or it is damaged, nullopt when it cannot be read.
std::optional<IndexContent> ReadIndex(FileLayer &files, const fs::path &folder)
{
    // Cleared so that a value left by an earlier call cannot pass for this read's ENOENT or EFBIG.
    errno = 0;
    const auto bytes = ReadWholeFile(files, IndexPath(folder).string(), LargestIndex);
    if (!bytes)
        return errno == ENOENT || errno == EFBIG ? std::optional(IndexContent{}) : std::nullopt;
    // Content that does not decode counts as empty, so the next change writes a new index. Copies
    // it no longer lists can come back through EntryOf, with the origin Unknown.
    const auto content = Decode({reinterpret_cast<const char *>(bytes->data()), bytes->size()});
    return content.value_or(IndexContent{});
}

// What a callback did to the content. Only Made leads to a write; Nothing is a success that leaves
// the file untouched.
enum class Change { Made, Nothing, Failed };

// Reads, changes and writes the index under its lock.
bool ChangeIndex(FileLayer &files, const fs::path &folder,
                 const std::function<Change(IndexContent &)> &change)
{
    // Held from before the read until after the write. Otherwise two editors could read the same
    // index, and the later write would drop the earlier one's change.
    const IndexLock lock(files, folder);
    if (!lock.Held())
        return false;
    auto read = ReadIndex(files, folder);
    if (!read)
        return false; // never written over with less than it holds
    switch (change(*read)) {
    case Change::Nothing:
        return true;
    case Change::Failed:
        return false;
    case Change::Made:
        break;
    }
    return WriteIndex(files, folder, *read);
}

// The pointer leads into the vector and is valid only until entries are added or removed.
BackupEntry *Find(std::vector<BackupEntry> &entries, std::string_view fileName)
{
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const BackupEntry &entry) {
        return entry.fileName == fileName;
    });
    return at == entries.end() ? nullptr : &*at;
}

// Adds the entry, or replaces the one of that name.
void Put(std::vector<BackupEntry> &entries, const BackupEntry &entry)
{
    if (BackupEntry *known = Find(entries, entry.fileName))
        *known = entry;
    else
        entries.push_back(entry);
}

// The entry of a copy, entered with the hash read from it when the index does not know it.
BackupEntry *EntryOf(FileLayer &files, const fs::path &folder, std::vector<BackupEntry> &entries,
                     std::string_view fileName)
{
    if (BackupEntry *known = Find(entries, fileName))
        return known;
    // A name with a slash could lead out of the folder, and names starting with the index's own
    // would make the index, its lock or its temporary file pass for a copy.
    if (fileName.empty() || fileName.find('/') != std::string_view::npos ||
        fileName.starts_with(BackupIndexName)) {
        errno = ENOENT;
        return nullptr;
    }
    // Reads the whole copy while the index lock is held, but only the first time: the entry is
    // saved with the change.
    const auto digest = DigestOfFile(files, folder / fs::path(std::string(fileName)));
    if (!digest) {
        errno = ENOENT;
        return nullptr;
    }
    entries.push_back({std::string(fileName), BackupOrigin::Unknown, *digest, false, {}});
    return &entries.back();
}

} // namespace

namespace {

std::string Encode(const IndexContent &content)
{
    std::string text(Header);
    for (const BackupEntry &entry : content.entries) {
        const auto origin =
            std::find_if(OriginWords.begin(), OriginWords.end(),
                         [&](const auto &word) { return word.first == entry.origin; });
        text += Escape(entry.fileName) + '\t' + std::string(origin->second) + '\t' +
                Hex(entry.digest) + '\t' + (entry.pinned ? '1' : '0') + '\t' + Escape(entry.note) +
                '\n';
    }
    for (const WrittenMark &mark : content.written)
        text +=
            std::string(WrittenWord) + '\t' + Escape(mark.prefix) + '\t' + Hex(mark.digest) + '\n';
    // The seal hashes everything before it, header included, so a truncated or altered index no
    // longer matches.
    return text + std::string(SealWord) + Hex(DigestOf(text)) + '\n';
}

std::optional<IndexContent> Decode(std::string_view text)
{
    if (!text.starts_with(Header) || !text.ends_with('\n'))
        return std::nullopt;
    // The search starts before the final newline and so finds the one that ends the line above the
    // seal. In "H\nend x\n", 8 characters long, it starts at 6 and finds 1: the body is "H\n" and
    // the seal "end x".
    const auto sealAt = text.rfind('\n', text.size() - 2);
    if (sealAt == std::string_view::npos || sealAt + 1 < Header.size())
        return std::nullopt;
    const std::string_view body = text.substr(0, sealAt + 1);
    const std::string_view seal = text.substr(sealAt + 1, text.size() - sealAt - 2);
    FileDigest sealed{};
    if (!seal.starts_with(SealWord) || !ParseDigest(seal.substr(SealWord.size()), sealed) ||
        sealed != DigestOf(body))
        return std::nullopt;
    IndexContent content;
    std::string_view lines = body.substr(Header.size());
    while (!lines.empty()) {
        // The body ends with a newline, so one is always found while lines remain.
        const auto end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        if (const auto entry = ParseEntry(line))
            content.entries.push_back(*entry);
        else if (const auto mark = ParseWritten(line))
            content.written.push_back(*mark);
        else
            return std::nullopt;
        lines.remove_prefix(end + 1);
    }
    return content;
}

} // namespace

// Carries no written marks; the index on disk is written from the full IndexContent instead, so
// marks survive a change of entries.
std::string EncodeBackupIndex(const std::vector<BackupEntry> &entries)
{
    return Encode({entries, {}});
}

std::optional<std::vector<BackupEntry>> DecodeBackupIndex(std::string_view text)
{
    auto content = Decode(text);
    if (!content)
        return std::nullopt;
    return std::move(content->entries);
}

// An index that cannot be read gives an empty list here, the same as a folder without one.
std::vector<BackupEntry> ReadBackupIndex(FileLayer &files, const fs::path &folder)
{
    return ReadIndex(files, folder).value_or(IndexContent{}).entries;
}

const BackupEntry *FindBackupEntry(const std::vector<BackupEntry> &entries,
                                   std::string_view fileName)
{
    const auto at = std::find_if(entries.begin(), entries.end(), [&](const BackupEntry &entry) {
        return entry.fileName == fileName;
    });
    return at == entries.end() ? nullptr : &*at;
}

bool AddBackupEntry(FileLayer &files, const fs::path &folder, const BackupEntry &entry)
{
    return ChangeIndex(files, folder, [&](IndexContent &content) {
        Put(content.entries, entry);
        return Change::Made;
    });
}

bool SetBackupPin(FileLayer &files, const fs::path &folder, std::string_view fileName, bool pinned)
{
    return ChangeIndex(files, folder, [&](IndexContent &content) {
        BackupEntry *entry = EntryOf(files, folder, content.entries, fileName);
        if (!entry)
            return Change::Failed;
        entry->pinned = pinned;
        return Change::Made;
    });
}

bool SetBackupNote(FileLayer &files, const fs::path &folder, std::string_view fileName,
                   std::string_view note)
{
    // Checked before the lock is taken. The limit counts bytes of the note as given, not
    // characters and not its escaped form.
    if (note.size() > LongestNote || !IsUtf8(note)) {
        errno = EINVAL;
        return false;
    }
    return ChangeIndex(files, folder, [&](IndexContent &content) {
        BackupEntry *entry = EntryOf(files, folder, content.entries, fileName);
        if (!entry)
            return Change::Failed;
        entry->note = note;
        return Change::Made;
    });
}

bool ForgetBackups(FileLayer &files, const fs::path &folder,
                   const std::vector<std::string> &fileNames)
{
    if (fileNames.empty())
        return true;
    return ChangeIndex(files, folder, [&](IndexContent &content) {
        std::vector<BackupEntry> &entries = content.entries;
        const std::size_t before = entries.size();
        std::erase_if(entries, [&](const BackupEntry &entry) {
            return std::find(fileNames.begin(), fileNames.end(), entry.fileName) != fileNames.end();
        });
        // When none of the names was listed, the index is not written again.
        return entries.size() != before ? Change::Made : Change::Nothing;
    });
}

// Enters the new copy and the save's new digest in a single write, so the index never holds one
// without the other. Either may be absent; with neither, not even the lock is taken.
bool NoteVerifiedSave(FileLayer &files, const fs::path &folder, const BackupEntry *newCopy,
                      std::string_view prefix, const std::optional<FileDigest> &written)
{
    if (!newCopy && !written)
        return true;
    return ChangeIndex(files, folder, [&](IndexContent &content) {
        if (newCopy)
            Put(content.entries, *newCopy);
        if (written) {
            std::erase_if(content.written,
                          [&](const WrittenMark &mark) { return mark.prefix == prefix; });
            content.written.push_back({std::string(prefix), *written});
        }
        return Change::Made;
    });
}

std::optional<FileDigest> WrittenContent(FileLayer &files, const fs::path &folder,
                                         std::string_view prefix)
{
    const auto content = ReadIndex(files, folder);
    if (content) {
        for (const WrittenMark &mark : content->written) {
            if (mark.prefix == prefix)
                return mark.digest;
        }
    }
    return std::nullopt;
}

void SweepUnfinishedIndex(FileLayer &files, const fs::path &folder)
{
    // Looked for without the lock first, so a start with nothing left over neither creates the
    // lock file nor waits. Under the lock no other editor is writing its index, so the temporary
    // file belongs to a run that stopped.
    const fs::path temporary = IndexPath(folder, ".tmp");
    if (KindOf(files, temporary) == 0)
        return;
    const IndexLock lock(files, folder);
    if (lock.Held())
        files.Remove(temporary.c_str());
}

// Hashes in pieces of at most 64 KiB, so memory use does not grow with the file: 150000 bytes are
// read as 65536, 65536 and 18928. A failed read gives nullopt rather than the hash of a part, and
// an empty file gives the hash of no bytes.
std::optional<FileDigest> DigestOfFile(FileLayer &files, const fs::path &path)
{
    SaveFile file(files, path.string(), SaveFile::Access::ReadOnly);
    if (!file.IsOpen() || !file.IsRegular())
        return std::nullopt;
    Sha256 sum;
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (std::uint64_t at = 0; at < file.Size();) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), file.Size() - at));
        if (!file.ReadAt(at, std::span(chunk).first(want)))
            return std::nullopt;
        sum.Update(std::span(chunk).first(want));
        at += want;
    }
    return sum.Finish();
}

} // namespace savedata
