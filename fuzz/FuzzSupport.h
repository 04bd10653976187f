#pragma once
// What both fuzzers need: a scratch folder of their own, whole-file access and a check
// that turns a broken promise into a crash libFuzzer reports.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Prints what was expected and aborts; libFuzzer saves the input that got here.
[[noreturn]] void Fail(const char *condition, const char *file, int line);

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::fuzzing::Fail(#condition, __FILE__, __LINE__);                                       \
    } while (false)

// A folder made once per process under $TMPDIR (or /tmp) and removed at exit.
const std::string &ScratchFolder();

// Removes everything inside the folder, leaving it empty.
void EmptyFolder(const std::string &folder);

// Replaces the file's content; creates it if needed.
void WriteWholeFile(const std::filesystem::path &path, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path &path);
bool Exists(const std::string &path);

// Well-formed UTF-8 with no NUL: what every name and path text must be.
bool IsNulFreeUtf8(std::string_view text);

} // namespace fuzzing
