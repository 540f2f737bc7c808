#pragma once
// An offscreen GL context for the tools and the GL tests, made current on the calling thread: the device layer's
// hidden window with its legacy (compatibility) context (surfaceless where there is no display). Rendering goes
// to framebuffer objects, never to a window.
#include <memory>
#include <string>

#include "platform/device.h"

namespace orvanth::tools {

struct OffscreenContext {
    platform::device::OwnedWindow window;
    platform::device::OwnedContext context;  // goes before its window
    int glVersion = 0;                       // major * 10 + minor

    // Makes the context current again (after a test made another one current).
    bool makeCurrent() const { return platform::device::makeCurrent(window.get(), context.get()); }
};

// Needs GL 4.2 or later with the legacy vertex path. On failure returns null and sets `error` to one line that
// says what is missing (and the GL version found, where there was one).
std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error);

}  // namespace orvanth::tools
