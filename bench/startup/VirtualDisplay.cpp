/*
 * Starts Xvfb, waits up to 20 seconds for the display number it reports, and kills the server on
 * destruction.
 */
#include "bench/startup/VirtualDisplay.h"

#include "bench/startup/Process.h"

#include <stdexcept>
#include <unistd.h>

namespace bench {

VirtualDisplay::VirtualDisplay(const std::string &logFile)
{
    // Xvfb tells the number it picked on -displayfd; our spawn hands it descriptor 3.
    const Spawned server = Spawn(
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        WithOverrides({}), logFile);
    pid_ = server.pid;
    const auto number = ReadLine(server.reportFd, std::chrono::seconds(20));
    close(server.reportFd);
    if (!number || number->empty()) {
        // A constructor that throws gets no destructor call, so the server must be killed and
        // reaped here.
        Reap(pid_, true);
        pid_ = -1;
        throw std::runtime_error("Xvfb did not start; see " + logFile);
    }
    // A reported "5" becomes ":5".
    name_ = ":" + *number;
}

VirtualDisplay::~VirtualDisplay()
{
    if (pid_ > 0)
        Reap(pid_, true);
}

} // namespace bench
