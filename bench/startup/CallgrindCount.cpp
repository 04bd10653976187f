#include "bench/startup/CallgrindCount.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace bench {

namespace {

struct ThreadFile
{
    long long instructions = 0;
    long long fontconfig = 0; // inclusive cost of the calls to FcInit
    bool isLookup = false;
};

// Callgrind names a function once as "(id) name" and by "(id)" after that, in fn= and cfn=.
std::string FunctionName(const std::string &field, std::map<std::string, std::string> &names)
{
    const std::size_t close = field.find(')');
    if (field.empty() || field[0] != '(' || close == std::string::npos)
        return field;
    const std::string id = field.substr(0, close + 1);
    if (close + 1 < field.size())
        names[id] = field.substr(close + 2);
    return names[id];
}

// A thread's file: its total, whether it ran the lookup, and what its calls to FcInit cost.
// A thread that ends hands its number to the next one, so the thread that starts fontconfig
// and the lookup thread that starts after it can share one file.
bool ReadThreadFile(const std::string &path, ThreadFile &file)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::map<std::string, std::string> names;
    std::string line, callee;
    bool costOfCall = false;
    while (std::getline(in, line)) {
        if (costOfCall) {
            // "<position> <inclusive cost>" after "calls="
            const std::size_t space = line.find(' ');
            if (callee == "FcInit" && space != std::string::npos)
                file.fontconfig += std::stoll(line.substr(space + 1));
            costOfCall = false;
        } else if (line.rfind("cfn=", 0) == 0) {
            callee = FunctionName(line.substr(4), names);
        } else if (line.rfind("fn=", 0) == 0) {
            (void)FunctionName(line.substr(3), names);
        } else if (line.rfind("calls=", 0) == 0) {
            costOfCall = true;
        } else if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0) {
            file.instructions = std::stoll(line.substr(line.find(':') + 1));
        }
        if (line.find("gamefolder::FindSaveFolders") != std::string::npos)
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
        if (!ReadThreadFile(outFile + suffix, file))
            break;
        if (thread == 1) {
            counts.gui = file.instructions;
            counts.found = true;
        } else if (file.isLookup) {
            counts.fonts += file.fontconfig;
            counts.lookup += file.instructions - file.fontconfig;
        } else {
            counts.fonts += file.fontconfig;
            counts.other += file.instructions - file.fontconfig;
        }
    }
    return counts;
}

} // namespace bench
