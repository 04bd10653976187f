#pragma once
// Starting a program with a given environment and collecting what it leaves behind.

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

using Environment = std::vector<std::string>; // "NAME=value" entries

// This process's environment with the given entries set or replaced.
Environment WithOverrides(const Environment &overrides);

long long MonotonicNs();

struct Spawned
{
    pid_t pid = -1;
    int reportFd = -1; // read end of the pipe the child has on its descriptor 3
    long long startedAt = 0;
};

// Starts program with args; the child's descriptor 3 is the write end of a fresh pipe, its
// standard output and error go to logFile.
Spawned Spawn(const std::vector<std::string> &argv, const Environment &env,
              const std::string &logFile);

// Reads one line from fd, waiting at most timeout; nullopt on timeout or end of file.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout);

struct Ended
{
    int status = 0;
    long maxRssKiB = 0;
};

// Waits for the child; kills it first when kill is set.
Ended Reap(pid_t pid, bool kill);

} // namespace bench
