// The one place that reads SDL's events and turns what happens outside into messages: close requests and stop
// signals become WM_CLOSE for the windows, key events become key transitions (read by GetAsyncKeyState), and wave
// playback's due notifications become MM_MCINOTIFY. Nothing else of SDL's input reaches the program.
// PeekMessageA lives here, as it pumps before it takes from the queue.
#include <csignal>

#include <array>

#include "platform/standin_private.h"
#include "platform/wave_playback.h"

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

std::array<orvanth::platform::KeyTransitions, SDL_NUM_SCANCODES> keys;

void noteKeyEvent(const SDL_KeyboardEvent& event) {
    if (event.keysym.scancode < 0 || event.keysym.scancode >= SDL_NUM_SCANCODES) return;
    auto& key = keys[static_cast<std::size_t>(event.keysym.scancode)];
    key.down = event.state == SDL_PRESSED;
    if (key.down) key.pressedSinceQuery = true;
}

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
            noteKeyEvent(event.key);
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

// The end of a playback reaches the window's queue from the thread that reads it.
void postDueWaveNotifications() {
    for (const orvanth::platform::WaveNotification& due : orvanth::platform::takeDueWaveNotifications())
        PostMessageA(due.window, MM_MCINOTIFY, due.flag, due.deviceId);
}

}  // namespace

namespace orvanth::platform {

void pumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) translate(event);
    }
    passOnStopRequest();
    postDueWaveNotifications();
}

KeyTransitions takeKeyTransitions(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {};
    auto& key = keys[static_cast<std::size_t>(scancode)];
    const KeyTransitions seen = key;
    key.pressedSinceQuery = false;
    return seen;
}

}  // namespace orvanth::platform

// Each call reads SDL's pending events first, then takes at most one message.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    orvanth::platform::pumpEvents();
    return orvanth::platform::takeMessage(msg, window, filterMin, filterMax, removeMessage) ? TRUE : FALSE;
}
