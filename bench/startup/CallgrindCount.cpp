/*
 * Adds up instruction counts from numbered per-thread files. Each file is reduced to a count and a
 * flag, which decide the total it joins.
 */
#include "bench/startup/CallgrindCount.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

namespace {

struct ThreadFile
{
    long long instructions = 0;
    bool isLookup = false;
};

// Returns false only if the file cannot be opened. If both totals and summary lines occur, the
// later one wins; stoll stops after the first number.
bool ReadThreadFile(const std::string &path, ThreadFile &file)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            file.instructions = std::stoll(line.substr(line.find(':') + 1));
        else if (line.find("gamefolder::FindSaveFolders") != std::string::npos)
            file.isLookup = true;
    }
    return true;
}

} // namespace

ThreadInstructions CountThreads(const std::string &outFile)
{
    ThreadInstructions counts;
    for (int thread = 1;; ++thread) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%02d", thread);
        ThreadFile file;
        // The first gap in the numbering ends the count; with no -01 file, found stays false.
        if (!ReadThreadFile(outFile + suffix, file))
            break;
        if (thread == 1) {
            counts.gui = file.instructions;
            counts.found = true;
        } else if (file.isLookup) {
            counts.lookup += file.instructions;
        } else {
            counts.other += file.instructions;
        }
    }
    return counts;
}

} // namespace bench
