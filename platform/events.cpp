// SDL's events turned into what the program sees: close requests become WM_CLOSE for the window, keys feed the
// asynchronous key state. Nothing else of SDL's input reaches the program. Stop signals are caught here too.
#include <csignal>

#include "platform/internal.h"
#include "platform/windowing.h"

namespace {

// A stop request from the system (SIGINT, SIGTERM) is caught from the start of the process, not only once SDL's
// video has started (which takes a while), so that even an early one ends the program through its windows. It
// is kept until a window exists to take it.
volatile std::sig_atomic_t stopRequested = 0;

void noteStopRequest(int) { stopRequested = 1; }

[[maybe_unused]] const bool stopSignalsCaught = [] {
    struct sigaction action {};
    action.sa_handler = noteStopRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0;
}();

void requestClose(HWND window) {
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
}

// Every window is asked to close, as for SDL's quit request.
void passOnStopRequest() {
    if (stopRequested != 0 && orvanth::platform::forEachLiveWindow(requestClose) > 0) stopRequested = 0;
}

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:  // the system asks the program to end: every window is asked to close
            orvanth::platform::forEachLiveWindow(requestClose);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                requestClose(orvanth::platform::windowFromSdlId(event.window.windowID));
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            orvanth::platform::noteKeyEvent(event.key);
            // Alt+F4 is the system's close command for the window that has the keyboard.
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && event.key.keysym.scancode == SDL_SCANCODE_F4 &&
                (event.key.keysym.mod & KMOD_ALT) != 0) {
                requestClose(orvanth::platform::windowFromSdlId(event.key.windowID));
            }
            break;
        default:
            break;
    }
}

}  // namespace

namespace orvanth::platform {

void pumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) translate(event);
    }
    passOnStopRequest();
    pollWavePlayback();
}

}  // namespace orvanth::platform
