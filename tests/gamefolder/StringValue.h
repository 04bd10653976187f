#pragma once
// A registry value as text, or nothing when it is not text.

#include "gamefolder/WineRegistry.h"

#include <optional>
#include <string>

inline std::optional<std::string> ReadStringValue(std::string_view file, const QString &key,
                                                  const QString &value)
{
    const auto found = gamefolder::LookUpValue(file, key, value);
    if (found.state != gamefolder::ValueState::Text)
        return std::nullopt;
    return found.text.toStdString();
}
