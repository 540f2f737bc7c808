// The device layer's own part, the same for every backend: which context is current on each thread.
#include "platform/device_backend.h"

namespace orvanth::platform::device {
namespace {

thread_local Window* currentWindowOf = nullptr;
thread_local GlContext* current = nullptr;

}  // namespace

void noteCurrent(Window* window, GlContext* context) {
    currentWindowOf = window;
    current = context;
}

GlContext* currentContext() { return current; }
Window* currentWindow() { return currentWindowOf; }

}  // namespace orvanth::platform::device
