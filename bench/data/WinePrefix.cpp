/*
 * Generates Wine prefixes on disk, each with a system.reg of roughly a chosen size, a user.reg
 * holding only its header, and two saves. Registry text is gathered as one block per key: the
 * fixed keys go in first, random ones follow until the size is reached, and only then are the
 * blocks sorted and joined. The builder also owns the random generator, so the seed steers both
 * the choice of keys and their contents. The home builder repeats the whole process under the
 * folders of several Wine managers.
 */
#include "bench/data/WinePrefix.h"

#include "tests/support/GamePrefix.h"
#include "tests/support/RealisticSave.h"
#include "tests/support/RegistryText.h"

#include <algorithm>
#include <cctype>
#include <random>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

namespace reg = testing_support::reg;
using reg::Ascii;
using Path = std::vector<std::u16string>;

// The path is kept in parts beside the finished text because sorting needs the unescaped names,
// not the escaped header.
struct KeyBlock
{
    Path path;
    std::string text; // header and values
};

// Counts the end of the string as a separator, so the last part is stored too: a\b gives {a, b}.
// An empty path gives one empty part.
Path Split(std::u16string_view path)
{
    Path parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == u'\\') {
            parts.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Folds ASCII letters only; other characters compare by their code unit.
char16_t Lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// The wineserver keeps subkeys sorted case-insensitively and saves them depth first.
bool KeyOrder(const KeyBlock &a, const KeyBlock &b)
{
    // Comparing part by part puts a parent before its subkeys and keeps a subtree together. As
    // plain strings, "App Paths" would sort before "App\x", because a space is lower than a
    // backslash; by parts, "App" is a prefix of "App Paths" and comes first.
    const auto partLess = [](const std::u16string &x, const std::u16string &y) {
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(),
            [](char16_t l, char16_t r) { return Lower(l) < Lower(r); });
    };
    return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end(),
                                        partLess);
}

class RegistryBuilder
{
public:
    explicit RegistryBuilder(std::uint32_t seed) : rng_(seed) {}

    // Stores one key with values already formatted by the reg functions. They are written in the
    // order given, as only keys are sorted later. The options are lines such as "#link" that
    // belong between the header and the values, and each needs its own newline.
    void Add(std::u16string_view path, const std::string &values, const std::string &options = {})
    {
        KeyBlock block{Split(path), {}};
        // FILETIME counts 10,000,000 ticks a second, which is why the sub-second draw ends at
        // 9,999,999.
        block.text = reg::KeyHeader(block.path, 1700000000 + Draw(0, 30'000'000),
                                    static_cast<std::uint32_t>(Draw(0, 9'999'999))) +
                     options + values;
        // The extra byte is the newline that Text() puts before each block.
        bytes_ += block.text.size() + 1;
        blocks_.push_back(std::move(block));
    }

    // Leaves out the file header, which is added only in Text().
    std::size_t Size() const { return bytes_; }

    // Sorts the stored blocks in place. Two blocks with the same path would both be written, since
    // nothing merges them.
    std::string Text()
    {
        std::sort(blocks_.begin(), blocks_.end(), KeyOrder);
        std::string out = reg::FileHeader();
        out.reserve(bytes_ + out.size());
        for (const KeyBlock &block : blocks_)
            out += "\n" + block.text;
        return out;
    }

    // Both ends are included, so Draw(0, 15) can index 16 digits. All randomness in the builder
    // comes through here, and one more call shifts the results of the later ones.
    int Draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::u16string Guid()
    {
        static constexpr char Digits[] = "0123456789ABCDEF";
        std::u16string guid = u"{";
        for (int group : {8, 4, 4, 4, 12}) {
            for (int i = 0; i < group; ++i)
                guid += static_cast<char16_t>(Digits[Draw(0, 15)]);
            // Each group adds a dash, and the one after the last group is then replaced by the
            // closing brace.
            guid += u'-';
        }
        guid.back() = u'}';
        return guid;
    }

    std::u16string Word(int minLength, int maxLength)
    {
        std::u16string word;
        const int length = Draw(minLength, maxLength);
        for (int i = 0; i < length; ++i)
            word += static_cast<char16_t>((i == 0 ? u'A' : u'a') + Draw(0, 25));
        return word;
    }

    std::vector<std::uint8_t> RandomBytes(int minCount, int maxCount)
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(Draw(minCount, maxCount)));
        for (auto &b : bytes)
            b = static_cast<std::uint8_t>(Draw(0, 255));
        return bytes;
    }

private:
    std::mt19937 rng_;
    std::vector<KeyBlock> blocks_;
    std::size_t bytes_ = 0;
};

// Classes ends in a backslash and AppPaths does not, so code that extends AppPaths must add the
// separator itself.
const std::u16string Classes = u"Software\\Classes\\";
const std::u16string AppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths";

void AddComClass(RegistryBuilder &r)
{
    const std::u16string key = Classes + u"CLSID\\" + r.Guid();
    const std::u16string name = r.Word(4, 12);
    r.Add(key, reg::Sz(u"", name + u" Object"));
    r.Add(key + u"\\InprocServer32",
          reg::Sz(u"", u"C:\\windows\\system32\\" + name + u".dll") +
              reg::Sz(u"ThreadingModel", r.Draw(0, 1) ? u"Both" : u"Apartment"));
    // One class in three, on average, also gets a ProgID.
    if (r.Draw(0, 2) == 0)
        r.Add(key + u"\\ProgID", reg::Sz(u"", name + u"." + r.Word(3, 8) + u".1"));
}

// The proxy GUID is a fresh draw, so it does not refer to a class made by AddComClass.
void AddInterface(RegistryBuilder &r)
{
    const std::u16string key = Classes + u"Interface\\" + r.Guid();
    r.Add(key, reg::Sz(u"", u"I" + r.Word(5, 14)));
    r.Add(key + u"\\NumMethods", reg::Sz(u"", Ascii(std::to_string(r.Draw(3, 40)))));
    r.Add(key + u"\\ProxyStubClsid32", reg::Sz(u"", r.Guid()));
}

// The thumbprint is 40 random hex digits, the length of a SHA-1 hash, and is not computed from the
// blob. The blob is long enough to produce folded hex lines.
void AddCertificate(RegistryBuilder &r)
{
    std::u16string thumbprint;
    for (int i = 0; i < 40; ++i)
        thumbprint += static_cast<char16_t>(u"0123456789ABCDEF"[r.Draw(0, 15)]);
    r.Add(u"Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" + thumbprint,
          reg::Binary(u"Blob", r.RandomBytes(600, 1800)));
}

void AddService(RegistryBuilder &r)
{
    const std::u16string name = r.Word(4, 10);
    r.Add(u"System\\CurrentControlSet\\Services\\" + name,
          reg::MultiSz(u"DependOnService", {u"RpcSs", u"PlugPlay"}) +
              reg::Sz(u"DisplayName", name + u" Service") + reg::Dword(u"ErrorControl", 1) +
              reg::ExpandSz(u"ImagePath", u"%SystemRoot%\\system32\\" + name + u".exe") +
              reg::Dword(u"Start", static_cast<std::uint32_t>(r.Draw(2, 4))) +
              reg::Dword(u"Type", 16));
}

// These keys do not depend on the requested size. The prefix check looks up TSUKI.EXE and compares
// its Path character by character, so a change to that value must be made in both places.
void AddFixedKeys(RegistryBuilder &r)
{
    // Widens each char to one UTF-16 unit, which is correct only while the path is plain ASCII.
    const std::u16string game(GameFolderWindowsPath.begin(), GameFolderWindowsPath.end());
    r.Add(AppPaths + u"\\ZOMAR1.EXE", reg::GameValues(game));
    for (const char16_t *tool : {u"iexplore.exe", u"wordpad.exe", u"wmplayer.exe"})
        r.Add(AppPaths + u"\\" + tool,
              reg::Sz(u"", u"C:\\Program Files\\Common Files\\" + std::u16string(tool)) +
                  reg::Sz(u"Path", u"C:\\Program Files\\Common Files"));
    // Another installed program; its folder needs quotes, backslashes and
    // both widths of the \x escape.
    r.Add(AppPaths + u"\\TSUKI.EXE", reg::Sz(u"Path", u"C:\\ゲーム\\\"月\"\\Café1"));
    // 32-bit programs see the same App Paths through this link.
    r.Add(u"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths",
          reg::Hex(u"SymbolicLinkValue", 6, reg::Utf16Bytes(u"\\Registry\\Machine\\" + AppPaths)),
          "#link\n");
    r.Add(u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
          reg::Sz(u"ＭＳ ゴシック (TrueType)", u"msgothic.ttc") +
              reg::Sz(u"Tahoma (TrueType)", u"tahoma.ttf"));
    r.Add(u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\Tokyo Standard Time",
          reg::Sz(u"Display", u"(UTC+09:00) Osaka, Sapporo, Tokyo") +
              reg::Sz(u"Std", u"Tokyo Standard Time") +
              reg::Binary(u"TZI", std::vector<std::uint8_t>(44, 0x00)),
          "#class=\"TimeZone\"\n");
}

} // namespace

std::string MakeSystemReg(std::size_t approximateBytes, std::uint32_t seed)
{
    RegistryBuilder r(seed);
    AddFixedKeys(r);
    // Roughly the mix of a real prefix, whose System part comes after the App Paths key.
    using Adder = void (*)(RegistryBuilder &);
    // One draw picks among 14 entries: 1 certificate, 6 services, 3 interfaces and 4 COM classes.
    // Repeating an entry raises its share.
    static constexpr Adder Mix[] = {AddCertificate, AddService,   AddService,  AddService,
                                    AddService,     AddService,   AddService,  AddInterface,
                                    AddInterface,   AddInterface, AddComClass, AddComClass,
                                    AddComClass,    AddComClass};
    // The size is tested before each addition, so the text passes the target by at most one
    // adder's keys plus the file header. A target below the size of the fixed keys adds nothing
    // more.
    while (r.Size() < approximateBytes)
        Mix[r.Draw(0, static_cast<int>(std::size(Mix)) - 1)](r);
    return r.Text();
}

FakePrefix MakeFakePrefix(const std::filesystem::path &root, std::size_t registryBytes,
                          std::uint32_t seed)
{
    namespace fs = std::filesystem;
    using testing_support::RealisticSave;
    using testing_support::WriteFile;
    // Refusing an existing root keeps files from an earlier run out of the new prefix.
    if (fs::exists(root))
        throw std::runtime_error(root.string() + " exists already");
    const fs::path saves = testing_support::MakeGamePrefix(root, "Program Files/ZOMAR",
                                                           MakeSystemReg(registryBytes, seed));
    FakePrefix prefix;
    prefix.root = root;
    // Spelled through the c: link rather than drive_c, so comparing it with another spelling of
    // the folder needs fs::equivalent, not a string comparison.
    prefix.saveFolder = root / "dosdevices" / "c:" / "Program Files" / "ZOMAR" / "Data_S";
    fs::create_directories(root / "drive_c" / "windows" / "system32");
    // Needs the dosdevices folder, so it must come after MakeGamePrefix.
    fs::create_directory_symlink("/", root / "dosdevices" / "z:");
    WriteFile(saves / "save.001", RealisticSave(seed));
    WriteFile(saves / "save.002", RealisticSave(seed + 1));
    const std::string user = reg::FileHeader(reg::Win64, "User\\\\S-1-5-21-0-0-0-1000");
    WriteFile(root / "user.reg", {user.begin(), user.end()});
    // Measured from the file, because the requested size is only approximate.
    prefix.registryBytes = fs::file_size(root / "system.reg");
    return prefix;
}

// The result has at least one prefix, ~/.wine, even for a count of 0. The others take the six
// roots in turn: i = 1 gives "bottle 1001", and i = 6 returns to Steam with "1006/pfx". The number
// keeps paths distinct, which matters because MakeFakePrefix throws on an existing root. Each
// prefix also gets its own seed.
std::vector<FakePrefix> MakeManagerHome(const std::filesystem::path &home, int count)
{
    const char *const roots[] = {".local/share/Steam/steamapps/compatdata/",
                                 ".local/share/bottles/bottles/bottle ",
                                 "Games/Heroic/Prefixes/default/game",
                                 ".PlayOnLinux/wineprefix/pol",
                                 ".cxoffice/cx",
                                 ".local/share/PortWINE/PortProton/data/prefixes/pp"};
    std::vector<FakePrefix> prefixes{MakeFakePrefix(home / ".wine", DefaultRegistryBytes, 1)};
    for (int i = 1; i < count; ++i) {
        const std::string where = roots[i % std::size(roots)] + std::to_string(1000 + i);
        const bool steam = i % std::size(roots) == 0;
        prefixes.push_back(MakeFakePrefix(home / (steam ? where + "/pfx" : where),
                                          DefaultRegistryBytes, static_cast<std::uint32_t>(i + 1)));
    }
    return prefixes;
}

} // namespace bench
