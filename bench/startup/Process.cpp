/*
 * Launches a child program with a pipe on its descriptor 3 and later gathers a line of text, the
 * exit status and the peak memory. Spawn hands back the pid, the pipe's read end and the start
 * time; the caller gives that end to ReadLine, closes it and then passes the pid to Reap.
 * WithOverrides prepares the environment for Spawn, and MonotonicNs supplies both the start time
 * and ReadLine's deadline.
 */
#include "bench/startup/Process.h"

#include "savedata/RetryInterrupted.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// The probe writes to this number and Xvfb gets it on its command line, so all of them must change
// together.
constexpr int ChildReportFd = 3;

std::string NameOf(const std::string &entry)
{
    return entry.substr(0, entry.find('='));
}

// The pointers lead into the given strings, which must outlive the result unchanged; the null at
// the end marks where the exec family stops reading.
std::vector<char *> CStrings(const std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (const std::string &s : strings)
        out.push_back(const_cast<char *>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// A pipe whose ends sit above the low descriptors the child's are moved to.
void HighPipe(int ends[2])
{
    int low[2];
    if (pipe2(low, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    for (int i = 0; i < 2; ++i) {
        // Takes the lowest free descriptor from 10 up, so the child's redirections onto 0 to 3
        // cannot overwrite a pipe end.
        ends[i] = fcntl(low[i], F_DUPFD_CLOEXEC, 10);
        close(low[i]);
    }
}

} // namespace

Environment WithOverrides(const Environment &overrides)
{
    Environment env;
    for (char **entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        bool replaced = false;
        // Whole names are compared, so an override of HOME leaves HOMEPATH alone.
        for (const std::string &o : overrides)
            replaced = replaced || NameOf(o) == NameOf(current);
        if (!replaced)
            env.push_back(current);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

Spawned Spawn(const std::vector<std::string> &argv, const Environment &env,
              const std::string &logFile)
{
    int report[2];
    HighPipe(report);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Must follow the opening of standard output, whose file it shares.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, report[1], ChildReportFd);

    auto args = CStrings(argv);
    auto envp = CStrings(env);
    Spawned child;
    child.startedAt = MonotonicNs();
    const int rc = posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]); // the child holds the only write end, so its death ends the pipe
    if (rc != 0) {
        close(report[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    }
    child.reportFd = report[0];
    return child;
}

std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds timeout)
{
    std::string line;
    const long long deadline = MonotonicNs() + timeout.count() * 1'000'000LL;
    for (;;) {
        // Rounds down: with 0.9 ms left this is 0 and counts as a timeout.
        const long long left = (deadline - MonotonicNs()) / 1'000'000;
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char c;
        // One byte at a time, so nothing after the newline is taken from the pipe.
        const ssize_t got = savedata::RetryInterrupted([&] { return read(fd, &c, 1); });
        if (got <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

Ended Reap(pid_t pid, bool kill)
{
    if (kill)
        ::kill(pid, SIGKILL);
    Ended ended;
    // wait4 reports this child's own usage, where RUSAGE_CHILDREN would give the largest of all
    // children reaped so far.
    rusage usage{};
    (void)savedata::RetryInterrupted([&] { return wait4(pid, &ended.status, 0, &usage); });
    ended.maxRssKiB = usage.ru_maxrss;
    return ended;
}

} // namespace bench
