// Start-up of the editor against its two floors, the forms floor (the editor's own forms,
// uic'd and bare) and the bare window: wall time from starting the program to its main window
// being mapped (first exposed) and to shown and idle, and peak resident memory, with a few MB
// of Wine registry in the prefix. The programs take turns in an order rotated every round;
// medians go to standard output as table rows, every run to standard error.

#include "bench/data/WinePrefix.h"
#include "bench/startup/CallgrindCount.h"
#include "bench/startup/Process.h"
#include "bench/startup/VirtualDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using bench::Environment;

struct Options
{
    std::string editor, forms, bare, probe;
    int runs = 20;
    std::vector<std::string> platforms;
    std::size_t registryBytes = bench::DefaultRegistryBytes;
    bool keep = false;
    std::string profileDir; // run each program once under callgrind instead of timing it
};

struct Sample
{
    double exposedMs = 0, idleMs = 0, rssMiB = 0;
    std::string window; // size and title the probe saw
};

struct Series
{
    std::string label, program, log;
    std::vector<Sample> samples;
    int failures = 0;
};

[[noreturn]] void Usage()
{
    std::cerr << "usage: zomar_startup_bench --editor PROGRAM --forms PROGRAM --bare PROGRAM\n"
                 "       --probe LIBRARY\n"
                 "       [--runs N] [--platform offscreen|xcb]... [--registry-mib N] [--keep]\n"
                 "       [--profile FOLDER]\n";
    std::exit(2);
}

Options Parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage();
            return argv[++i];
        };
        if (arg == "--editor")
            o.editor = fs::absolute(value()).string();
        else if (arg == "--forms")
            o.forms = fs::absolute(value()).string();
        else if (arg == "--bare")
            o.bare = fs::absolute(value()).string();
        else if (arg == "--probe")
            o.probe = fs::absolute(value()).string();
        else if (arg == "--runs")
            o.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--platform")
            o.platforms.push_back(value());
        else if (arg == "--registry-mib")
            o.registryBytes = static_cast<std::size_t>(std::atof(value().c_str()) * 1024 * 1024);
        else if (arg == "--keep")
            o.keep = true;
        else if (arg == "--profile")
            o.profileDir = fs::absolute(value()).string();
        else
            Usage();
    }
    if (o.editor.empty() || o.forms.empty() || o.bare.empty() || o.probe.empty())
        Usage();
    if (o.platforms.empty())
        o.platforms.push_back("offscreen");
    return o;
}

// The programs measured, in the order of the first round.
std::vector<std::pair<std::string, std::string>> Programs(const Options &o)
{
    return {{"editor", o.editor}, {"forms", o.forms}, {"bare", o.bare}};
}

// One complete run: start the program, wait for the probe's line, collect the process, then turn
// the line into a Sample. Returns nullopt when no full line came, whether the program hung or
// ended early.
std::optional<Sample> MeasureOnce(const std::vector<std::string> &command, const Environment &env,
                                  const std::string &log)
{
    const bench::Spawned child = bench::Spawn(command, env, log);
    // The same five minutes apply to plain runs and to the much slower ones under callgrind.
    const auto line = bench::ReadLine(child.reportFd, std::chrono::seconds(300));
    close(child.reportFd);
    // Without a line the child may still be running, and waiting for it could last for ever, so it
    // is killed. With a line the probe ends the process itself, and the peak memory is read from
    // that undisturbed exit.
    const bench::Ended ended = bench::Reap(child.pid, !line);
    if (!line)
        return std::nullopt;
    // With startedAt 4900000000, the line "5000000000 5020000000 800x600 My Editor" gives
    // exposedMs 100, idleMs 120 and window "800x600 My Editor".
    std::istringstream in(*line);
    long long exposedAt = 0, idleAt = 0;
    Sample s;
    in >> exposedAt >> idleAt;
    // Skips the separating space, then takes the rest of the line, because a title may contain
    // spaces.
    std::getline(in >> std::ws, s.window);
    // The subtraction across two processes works because CLOCK_MONOTONIC is one clock for the
    // whole system.
    s.exposedMs = static_cast<double>(exposedAt - child.startedAt) / 1e6;
    s.idleMs = static_cast<double>(idleAt - child.startedAt) / 1e6;
    s.rssMiB = static_cast<double>(ended.maxRssKiB) / 1024.0;
    return s;
}

// One run of command, logged to the series' log.
void Record(Series &series, const std::vector<std::string> &command, const Environment &env)
{
    const auto sample = MeasureOnce(command, env, series.log);
    if (!sample) {
        ++series.failures;
        std::fprintf(stderr, "  %-7s no shown-and-idle report; see %s\n", series.label.c_str(),
                     series.log.c_str());
        return;
    }
    std::fprintf(stderr, "  %-7s mapped %7.1f ms  idle %7.1f ms  peak RSS %6.1f MiB  [%s]\n",
                 series.label.c_str(), sample->exposedMs, sample->idleMs, sample->rssMiB,
                 sample->window.c_str());
    series.samples.push_back(*sample);
}

// Takes its own copy because it sorts. 3, 1, 2 gives 2; 4, 1, 2, 3 gives the mean of the middle
// two, 2.5; an empty list gives 0, which callers must not mistake for a measurement.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Field is a pointer to one of Sample's double members, such as &Sample::idleMs, so one function
// serves times and memory alike.
template <typename Field>
double MedianOf(const Series &series, Field field)
{
    std::vector<double> values;
    for (const Sample &s : series.samples)
        values.push_back(s.*field);
    return Median(values);
}

// Every folder here lies below root, so main clears up by removing root alone. The struct itself
// deletes nothing when it goes out of scope.
struct Scratch
{
    fs::path root, home, runtime;
    bench::FakePrefix prefix;
    fs::path managerHome; // the same, with 30 prefixes across the Wine managers' folders
};

Scratch MakeScratch(std::size_t registryBytes)
{
    std::string pattern = (fs::temp_directory_path() / "zomar-startup-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so pattern names the real folder from
    // here on.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no scratch folder");
    Scratch s;
    s.root = pattern;
    s.home = s.root / "home";
    s.runtime = s.root / "runtime";
    // Created up front because ChildEnvironment points XDG_CONFIG_HOME at this folder.
    fs::create_directories(s.home / ".config");
    fs::create_directory(s.runtime);
    // The XDG rules want a runtime folder that only its owner can enter; replace drops whatever
    // group and other bits the umask let through.
    fs::permissions(s.runtime, fs::perms::owner_all, fs::perm_options::replace);
    s.prefix = bench::MakeFakePrefix(s.root / "prefix", registryBytes);
    s.managerHome = s.root / "manager-home";
    fs::create_directories(s.managerHome / ".config");
    bench::MakeManagerHome(s.managerHome);
    return s;
}

// Both programs get the same environment; only the editor reads WINEPREFIX.
Environment ChildEnvironment(const Options &o, const Scratch &s, const std::string &platform,
                             const std::string &display, const fs::path &home)
{
    // The home argument is what sets the "startup" rows apart from the "startup-30" ones; both use
    // the same prefix and runtime folder.
    Environment overrides = {
        "QT_QPA_PLATFORM=" + platform,
        "WINEPREFIX=" + s.prefix.root.string(),
        "HOME=" + home.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(),
        "XDG_RUNTIME_DIR=" + s.runtime.string(),
        "LD_PRELOAD=" + o.probe,
    };
    // With no display of our own, a DISPLAY inherited from the caller stays as it is.
    if (!display.empty())
        overrides.push_back("DISPLAY=" + display);
    return bench::WithOverrides(overrides);
}

// Instruction counts up to shown and idle, repeatable where wall times are not, one file per
// thread. Under callgrind the lookup's 300 ms delay passes during the start, which it never
// does in a real one, so its thread is counted apart from the GUI thread.
void ProfilePlatform(const Options &o, const Environment &env, const std::string &platform,
                     const fs::path &logs, const std::string &row)
{
    fs::create_directories(o.profileDir);
    for (const auto &[name, program] : Programs(o)) {
        std::string stem = row;
        stem.append("-").append(name).append("-").append(platform);
        const std::string out = (fs::path(o.profileDir) / (stem + ".callgrind")).string();
        for (const auto &entry : fs::directory_iterator(o.profileDir))
            if (entry.path().filename().string().rfind(stem + ".callgrind-", 0) == 0)
                fs::remove(entry.path());
        Series series{name, program, (logs / (stem + "-callgrind.log")).string(), {}, 0};
        Record(series,
               {"valgrind", "--tool=callgrind", "--separate-threads=yes",
                "--callgrind-out-file=" + out, program},
               env);
        const bench::ThreadInstructions counts = bench::CountThreads(out);
        if (!counts.found)
            continue;
        std::printf("instructions\t%s\t%s\t%s\t%lld\t%lld\t%lld\n", row.c_str(), platform.c_str(),
                    name.c_str(), counts.gui, counts.lookup, counts.other);
        std::fprintf(stderr, "  %s-NN: GUI thread %.1f M, lookup %.1f M, other threads %.1f M\n",
                     out.c_str(), static_cast<double>(counts.gui) / 1e6,
                     static_cast<double>(counts.lookup) / 1e6,
                     static_cast<double>(counts.other) / 1e6);
    }
}

void MeasurePlatform(const Options &o, const Scratch &s, const std::string &platform,
                     const fs::path &home, const std::string &row)
{
    std::optional<bench::VirtualDisplay> display;
    if (platform == "xcb")
        display.emplace((s.root / "xvfb.log").string());
    const Environment env = ChildEnvironment(o, s, platform, display ? display->Name() : "", home);
    if (!o.profileDir.empty()) {
        ProfilePlatform(o, env, platform, s.root, row);
        return;
    }

    std::vector<Series> programs;
    for (const auto &[name, program] : Programs(o)) {
        std::string log = name;
        log.append("-").append(platform).append(".log");
        programs.push_back({name, program, (s.root / log).string(), {}, 0});
    }
    std::fprintf(stderr,
                 "%s, platform %s%s: %d runs each, order rotated every round, after a "
                 "warm-up\n",
                 row.c_str(), platform.c_str(),
                 display ? (" on Xvfb " + display->Name()).c_str() : "", o.runs);
    for (const Series &program : programs) {
        Series warmUp{"warm-up", program.program, program.log, {}, 0};
        Record(warmUp, {program.program}, env);
    }
    // Each program takes each place in the order equally often, so that neither drift nor
    // what the one before left in the caches favours one of them.
    for (int run = 0; run < o.runs; ++run)
        for (std::size_t turn = 0; turn < programs.size(); ++turn) {
            Series &program = programs[(static_cast<std::size_t>(run) + turn) % programs.size()];
            Record(program, {program.program}, env);
        }
    for (const Series &program : programs)
        if (program.samples.empty()) {
            std::fprintf(stderr, "platform %s: no measurement of %s\n", platform.c_str(),
                         program.label.c_str());
            return;
        }
    for (const Series &program : programs) {
        std::printf("%s\t%s\t%s\t%.2f\t%.2f\t%.2f\n", row.c_str(), platform.c_str(),
                    program.label.c_str(), MedianOf(program, &Sample::exposedMs),
                    MedianOf(program, &Sample::idleMs), MedianOf(program, &Sample::rssMiB));
        std::fprintf(stderr, "  median %-6s mapped %6.1f ms  idle %6.1f ms  peak RSS %6.1f MiB\n",
                     program.label.c_str(), MedianOf(program, &Sample::exposedMs),
                     MedianOf(program, &Sample::idleMs), MedianOf(program, &Sample::rssMiB));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = Parse(argc, argv);
    try {
        const Scratch scratch = MakeScratch(options.registryBytes);
        // On a desktop Qt talks to the session bus at start (accessibility, the theme).
        const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        std::fprintf(stderr, "session bus: %s\n",
                     bus && *bus ? bus : "none (run under dbus-run-session for one)");
        std::fprintf(stderr, "fake prefix %s: system.reg %.2f MiB\n", scratch.prefix.root.c_str(),
                     static_cast<double>(scratch.prefix.registryBytes) / (1024.0 * 1024.0));
        for (const std::string &platform : options.platforms) {
            try {
                MeasurePlatform(options, scratch, platform, scratch.home, "startup");
                MeasurePlatform(options, scratch, platform, scratch.managerHome, "startup-30");
            } catch (const std::exception &e) {
                std::fprintf(stderr, "platform %s skipped: %s\n", platform.c_str(), e.what());
            }
        }
        if (options.keep)
            std::fprintf(stderr, "kept %s\n", scratch.root.c_str());
        else
            fs::remove_all(scratch.root);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zomar_startup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
