// Makes a Wine prefix holding an installed-looking game with three save files of invented
// data, for trying the editor out:  make_demo_saves PREFIX
// The registry names C:\Games\ZOMAR; the saves are PREFIX/drive_c/Games/ZOMAR/Data_S/save.00[1-3].

#include "tests/support/DemoSave.h"
#include "tests/support/GamePrefix.h"
#include "tests/support/TempFolder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

void MakePrefix(const fs::path &prefix)
{
    const fs::path data = MakeGamePrefix(prefix);
    for (std::size_t s = 1; s <= 3; ++s)
        WriteFile(data / ("save.00" + std::to_string(s)), DemoSave(s));
    std::printf("Demo prefix: %s (saves in %s)\n", prefix.c_str(), data.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PREFIX\n", argv[0]);
        return 2;
    }
    try {
        MakePrefix(argv[1]);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "make_demo_saves: %s\n", error.what());
        return 1;
    }
    return 0;
}
