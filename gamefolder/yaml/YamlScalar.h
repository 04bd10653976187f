#pragma once
// The one entry point of the lookup's private YAML library (libzomar-yaml.so), which holds
// yaml-cpp: the program loads it on the first launcher file written in YAML, so that a start
// without one never maps yaml-cpp. Plain C types, looked up by name.

#include <cstddef>

extern "C" {

// The scalar at keys[0] → keys[1] → ... of a YAML mapping (keySizes[i] bytes each), in
// UTF-8: returns its length and copies it into text when it fits capacity; -1 when the
// document does not parse or the node is missing or no scalar. Never throws.
long zomar_yaml_scalar(const char *document, std::size_t size, const char *const *keys,
                       const std::size_t *keySizes, std::size_t count, char *text,
                       std::size_t capacity);
}

namespace gamefolder {

inline constexpr const char *YamlScalarSymbol = "zomar_yaml_scalar";
using YamlScalarFunction = decltype(&zomar_yaml_scalar);

} // namespace gamefolder
