#pragma once
// Launcher settings written in YAML (Lutris, Bottles), read through the lookup's private
// library: yaml-cpp is loaded on the first such file, not at every start.

#include <QByteArray>
#include <QString>

#include <initializer_list>
#include <string>
#include <string_view>

namespace gamefolder {

// The text at keys of a YAML mapping; empty when the document does not parse, the node is
// missing or not a scalar, or the library cannot be loaded. Safe from any thread.
QString YamlTextAt(const QByteArray &yaml, std::initializer_list<std::string_view> keys);

template <typename... Keys>
QString YamlText(const QByteArray &yaml, const Keys &...keys)
{
    return YamlTextAt(yaml, {std::string_view(keys)...});
}

// Where the library was loaded from, loading it if need be; empty when it cannot be.
std::string YamlLibraryPath();

} // namespace gamefolder
