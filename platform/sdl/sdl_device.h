#pragma once
// The SDL backend from the inside: what its files offer one another, and the SDL handles behind the device
// layer's records for the tests that drive SDL itself (pushing events as if they came from the system).
#include <SDL.h>

#include "platform/device.h"

namespace orvanth::platform::device {

struct Window {
    SDL_Window* sdl = nullptr;  // null for a surfaceless (hidden, no display) window
    Size surfacelessSize;       // what a surfaceless window was opened at
    bool hidden = false;        // only carries a GL context
    bool open = true;
};

struct GlContext {
    SDL_GLContext sdl = nullptr;
    void* surfaceless = nullptr;  // the EGL context of a surfaceless window
};

}  // namespace orvanth::platform::device

namespace orvanth::platform::sdl {

// The window that owns this SDL window id, or null.
device::Window* windowFromSdlId(Uint32 id);

// Some SDL window of ours (open or not), for questions to the display behind it; null before the first one.
SDL_Window* anySdlWindow();

// Notes that the display's connection broke (Xlib's I/O error handlers call this); the event follows at the next
// poll.
void noteDisplayLost();
// True once, at the first poll after the display was lost.
bool takeDisplayLost();

inline SDL_Window* sdlWindowOf(const device::Window* window) { return window != nullptr ? window->sdl : nullptr; }
inline SDL_GLContext sdlContextOf(const device::GlContext* context) {
    return context != nullptr ? context->sdl : nullptr;
}

}  // namespace orvanth::platform::sdl
