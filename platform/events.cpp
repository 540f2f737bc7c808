// SDL's events turned into what the program sees: close requests become WM_CLOSE for the window, keys feed the
// asynchronous key state. Nothing else of SDL's input reaches the program.
#include "platform/internal.h"
#include "platform/windowing.h"

namespace {

void requestClose(HWND window) {
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
}

void translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:  // the system asks the program to end (SIGINT, SIGTERM): every window is asked to close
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
    pollWavePlayback();
}

}  // namespace orvanth::platform
