#pragma once
// Reads values from the text of a Wine registry file (system.reg) as the wineserver would load
// it. Any input is safe to pass.

#include <QString>

#include <span>
#include <string_view>
#include <vector>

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
    QString text; // when state is Text, up to its first NUL; REG_EXPAND_SZ left unexpanded
    RegistryArch arch = RegistryArch::Unknown; // from the file's "#arch=" line
};

struct WantedValue
{
    QString keyPath;   // relative to the file's root, parts joined by backslashes
    QString valueName; // empty for the key's default value ("@")
};

// One pass over the text for all of `wanted`; key and value names ignore case.
std::vector<RegistryLookup> LookUpValues(std::string_view regText,
                                         std::span<const WantedValue> wanted);
RegistryLookup LookUpValue(std::string_view regText, const QString &keyPath,
                           const QString &valueName);

} // namespace gamefolder
