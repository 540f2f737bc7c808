#pragma once
// A private virtual X display (Xvfb) for one test, so that tests running side by side never share a screen,
// a keyboard focus or a window list.
#include <sys/types.h>

#include <string>
#include <vector>

namespace orvanth::test {

class VirtualDisplay {
public:
    // Starts Xvfb with one screen of the given size, in the virtual screen's colour depth, and waits until it
    // accepts clients. Further server arguments may take something away, for example {"-extension", "GLX"}.
    VirtualDisplay(int width, int height, const std::vector<std::string>& serverArguments = {});
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    bool running() const { return !name_.empty(); }
    // The value for DISPLAY, for example ":42"; empty when the server did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace orvanth::test
