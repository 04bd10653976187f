/*
 * Parses the document anew on each call and follows the keys down through nested mappings; a
 * failed step or an exception becomes -1.
 */
#include "gamefolder/yaml/YamlScalar.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>
#include <string>

extern "C" __attribute__((visibility("default"))) long
zomar_yaml_scalar(const char *document, std::size_t size, const char *const *keys,
                  const std::size_t *keySizes, std::size_t count, char *text, std::size_t capacity)
{
    try {
        YAML::Node node = YAML::Load(std::string(document, size));
        for (std::size_t i = 0; i < count; ++i) {
            if (!node.IsMap())
                return -1;
            // reset() points node at the child; plain assignment would overwrite the mapping
            // itself with it.
            node.reset(node[std::string(keys[i], keySizes[i])]);
        }
        if (!node.IsScalar())
            return -1;
        const std::string scalar = node.as<std::string>();
        // A scalar of 300 bytes leaves a 256-byte text untouched, yet 300 is returned, so
        // YamlTextAt can enlarge its buffer and call again.
        if (scalar.size() <= capacity)
            std::copy(scalar.begin(), scalar.end(), text); // no NUL: the length says where it ends
        return static_cast<long>(scalar.size());
    } catch (const std::exception &) { // YAML::Exception, or a node of another shape
    } catch (...) {
    }
    return -1;
}
