#pragma once
// Instruction counts from callgrind's per-thread files (--separate-threads=yes), split into
// the GUI thread, the editor's game-folder lookup and any other thread.

#include <string>

namespace bench {

struct ThreadInstructions
{
    long long gui = 0;    // the first thread: main() and the event loop
    long long lookup = 0; // the thread that runs the game-folder lookup
    long long other = 0;  // Qt's own helpers (the painting thread pool, ...)
    bool found = false;   // at least the GUI thread's file was read
};

// outFile as given to --callgrind-out-file; the threads are outFile-01, outFile-02, ...
ThreadInstructions CountThreads(const std::string &outFile);

} // namespace bench
