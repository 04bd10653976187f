#pragma once
// A private Xvfb server for measuring on the xcb platform, ended with the object.

#include <string>
#include <sys/types.h>

namespace bench {

class VirtualDisplay
{
public:
    // Starts Xvfb on a free display number; throws if it does not come up.
    VirtualDisplay(const std::string &logFile);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    const std::string &Name() const { return name_; } // ":<number>", for DISPLAY

private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace bench
