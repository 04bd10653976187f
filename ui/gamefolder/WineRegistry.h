#pragma once
// Reads one value from the text of a Wine registry file (system.reg, user.reg), as the
// wineserver would load it. Nothing is kept between calls; any input is safe to pass.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gamefolder {

enum class RegistryArch { Unknown, Win32, Win64 };

enum class ValueState {
    BadFile, // the first line is not the registry header
    NoKey,
    NoValue,
    NotText, // another type than REG_SZ or REG_EXPAND_SZ, or data that does not parse
    Text,
};

struct RegistryLookup
{
    ValueState state = ValueState::BadFile;
    std::string text; // UTF-8, when state is Text; REG_EXPAND_SZ is left unexpanded
    RegistryArch arch = RegistryArch::Unknown; // from the file's "#arch=" line
};

// keyPath is relative to the file's root, components joined by backslashes, for example
// "Software\\Microsoft". An empty valueName is the key's default value ("@").
// Key and value names compare case-insensitively (see FoldCase). The text stops at the
// first NUL, as it would for a program reading it as a C string.
RegistryLookup LookUpValue(std::string_view regText, std::string_view keyPath,
                           std::string_view valueName);

struct WantedValue
{
    std::string_view keyPath; // as for LookUpValue; must outlive the search
    std::string_view valueName;
};

// Several lookups in one pass, fed the file's text piece by piece so that it need not be in
// memory at once.
class RegistrySearch
{
public:
    explicit RegistrySearch(std::span<const WantedValue> wanted);
    ~RegistrySearch();
    RegistrySearch(const RegistrySearch &) = delete;
    RegistrySearch &operator=(const RegistrySearch &) = delete;

    // `lines` goes on from the text taken before. Each piece must end with a line break,
    // except the file's last. Returns false once the loader would stop reading: later text
    // would change nothing.
    bool Take(std::string_view lines);

    // What LookUpValue gives for wanted[index] over the lines taken so far.
    RegistryLookup Result(std::size_t index) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The text of a REG_SZ or REG_EXPAND_SZ value; nullopt for anything else.
std::optional<std::string> ReadStringValue(std::string_view regText, std::string_view keyPath,
                                           std::string_view valueName);

} // namespace gamefolder
