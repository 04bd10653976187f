#include "gamefolder/YamlText.h"

#include "gamefolder/yaml/YamlScalar.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace gamefolder {

namespace {

namespace fs = std::filesystem;

struct Library
{
    YamlScalarFunction scalar = nullptr;
    std::string path;
};

// The folders the loader searches for the program's own libraries: its run path (in the build
// tree), LD_LIBRARY_PATH and the system's folders. Asked of the program itself: a sanitizer's
// runtime opens libraries on the program's behalf, with a search path of its own.
std::vector<std::string> ProgramSearchFolders()
{
    void *program = dlopen(nullptr, RTLD_LAZY);
    Dl_serinfo size{};
    if (!program || dlinfo(program, RTLD_DI_SERINFOSIZE, &size) != 0)
        return {};
    std::vector<std::max_align_t> buffer(size.dls_size / sizeof(std::max_align_t) + 1);
    auto *info = reinterpret_cast<Dl_serinfo *>(buffer.data());
    *info = size;
    std::vector<std::string> folders;
    if (dlinfo(program, RTLD_DI_SERINFOSIZE, info) == 0 &&
        dlinfo(program, RTLD_DI_SERINFO, info) == 0)
        for (unsigned int i = 0; i < info->dls_cnt; ++i)
            folders.emplace_back(info->dls_serpath[i].dls_name);
    return folders;
}

// Installed, the library sits in the package's own library folder, found from the program's
// own place, so that a tree installed anywhere (a package unpacked for a test) uses its own.
// In the build tree the programs' run path names its folder; an installed program has no run
// path, and finds it elsewhere only in the system's library folders.
std::vector<std::string> Candidates()
{
    std::vector<std::string> candidates;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        candidates.push_back(
            (program.parent_path() / ZOMAR_PRIVATE_LIBDIR_FROM_BINDIR / ZOMAR_YAML_LIBRARY)
                .lexically_normal()
                .string());
    for (const std::string &folder : ProgramSearchFolders())
        candidates.push_back((fs::path(folder) / ZOMAR_YAML_LIBRARY).string());
    return candidates;
}

Library Load()
{
    for (const std::string &candidate : Candidates()) {
        // Opened once and kept: the lookup may read settings again at any time.
        void *handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            continue;
        if (auto *scalar = reinterpret_cast<YamlScalarFunction>(dlsym(handle, YamlScalarSymbol))) {
            char where[4096] = {};
            const std::string path = dlinfo(handle, RTLD_DI_ORIGIN, where) == 0
                                         ? std::string(where) + "/" + ZOMAR_YAML_LIBRARY
                                         : candidate;
            return {scalar, path};
        }
        dlclose(handle);
    }
    // The Lutris and Bottles prefixes then go unfound; say why, once.
    std::fprintf(stderr, "zomar-editor: %s not found: Lutris and Bottles settings are not read\n",
                 ZOMAR_YAML_LIBRARY);
    return {};
}

const Library &TheLibrary()
{
    static std::once_flag once;
    static Library library;
    std::call_once(once, [] { library = Load(); });
    return library;
}

} // namespace

QString YamlTextAt(const QByteArray &yaml, std::initializer_list<std::string_view> keys)
{
    // A settings file that is not there reads as empty: no reason to load the library.
    if (yaml.isEmpty())
        return {};
    const Library &library = TheLibrary();
    if (!library.scalar)
        return {};
    std::vector<const char *> names;
    std::vector<std::size_t> sizes;
    for (const std::string_view key : keys) {
        names.push_back(key.data());
        sizes.push_back(key.size());
    }
    std::string text(256, '\0');
    for (;;) {
        const long length =
            library.scalar(yaml.constData(), static_cast<std::size_t>(yaml.size()), names.data(),
                           sizes.data(), names.size(), text.data(), text.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) <= text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return QString::fromStdString(text);
        }
        text.resize(static_cast<std::size_t>(length)); // longer than the guess: once more
    }
}

std::string YamlLibraryPath()
{
    return TheLibrary().path;
}

} // namespace gamefolder
