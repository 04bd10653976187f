/*
 * Builds a folder of prefixes in which a single registry carries the game's key. The text from
 * OtherProgramsRegistry is meant as the otherRegistry of MakeManyPrefixes, which writes it once,
 * links it into further prefixes and builds the game's prefix last, from the same text plus the
 * key. The folder must be fresh: neither a link nor the fallback copy replaces an existing
 * system.reg.
 */
#include "tests/support/ManyPrefixes.h"

#include "tests/support/GamePrefix.h"
#include "tests/support/RegistryText.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <system_error>

namespace testing_support {

namespace fs = std::filesystem;

std::string OtherProgramsRegistry(std::size_t bytes)
{
    std::string text = reg::FileHeader() + "\n";
    // Whole rounds are added, so the text ends at `bytes` or less than one round past it; 0 gives
    // the header alone.
    for (std::uint32_t i = 0; text.size() < bytes; ++i) {
        const std::u16string id =
            reg::Ascii("{" + std::to_string(0x10000000U + i) + "-0000-4000-8000-00C04FD7D062}");
        text += reg::KeyHeader({u"Software", u"Classes", u"CLSID", id}, 1700000000 + i, i) +
                reg::Sz(u"", u"Invented Class " + reg::Ascii(std::to_string(i))) + "\n" +
                reg::KeyHeader({u"System", u"CurrentControlSet", u"Services",
                                u"svc" + reg::Ascii(std::to_string(i))},
                               1700000000 + i, i) +
                reg::Dword(u"Start", 3) + reg::Dword(u"Type", 16) +
                reg::ExpandSz(u"ImagePath", u"C:\\windows\\system32\\svc.exe") + "\n";
    }
    return text;
}

ManyPrefixes MakeManyPrefixes(const fs::path &folder, int count, const std::string &otherRegistry)
{
    const auto monthAgo = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
    const fs::path shared = folder / "1000000/pfx/system.reg";
    fs::create_directories(shared.parent_path());
    WriteFile(shared, Bytes(otherRegistry.begin(), otherRegistry.end()));
    fs::last_write_time(shared, monthAgo);
    // With a count of 5, i runs from 1 to 3; 1000000 above and the game's prefix below make up the
    // five. The count must be at least 2.
    for (int i = 1; i < count - 1; ++i) {
        const fs::path prefix = folder / std::to_string(1000000 + i) / "pfx";
        fs::create_directories(prefix);
        std::error_code linked;
        fs::create_hard_link(shared, prefix / "system.reg", linked);
        if (linked) // a file system without hard links: copies, of the same age
            fs::copy_file(shared, prefix / "system.reg");
        // A hard link already shares this time, but a fresh copy would otherwise look newly
        // written.
        fs::last_write_time(prefix / "system.reg", monthAgo);
    }
    ManyPrefixes home;
    home.gamePrefix = folder / ShortcutPrefixName / "pfx";
    const std::string game = otherRegistry + reg::KeyHeader(reg::GameKeyPath(), 1800000000, 0) +
                             reg::GameValues(reg::Ascii(WindowsFolder(GamesFolder)));
    home.saveFolder = MakeGamePrefix(home.gamePrefix, GamesFolder, game);
    WriteFile(home.saveFolder / "save.001", {'x'});
    return home;
}

} // namespace testing_support
