// The one place that takes the device's events and turns what happens outside into messages: close requests and
// stop signals become WM_CLOSE for the windows, a lost display destroys them, key events become key transitions
// (read by GetAsyncKeyState), and wave playback's due notifications become MM_MCINOTIFY. Nothing else of the
// device's input reaches the program. PeekMessageA lives here, as it pumps before it takes from the queue.
#include <array>
#include <cstdint>

#include "platform/standin_private.h"
#include "platform/wave_playback.h"

namespace device = orvanth::platform::device;

namespace {

// A stop request from the system (SIGINT, SIGTERM) is kept until a window exists to take it.
bool stopRequested = false;
std::uint64_t interruptions = 0;

constexpr std::size_t kKeyCount = static_cast<std::size_t>(device::Key::Digit9) + 1;
std::array<orvanth::platform::KeyTransitions, kKeyCount> keys;

void noteKeyEvent(const device::Event& event) {
    auto& key = keys[static_cast<std::size_t>(event.key)];
    key.down = event.type == device::EventType::KeyDown;
    if (key.down) key.pressedSinceQuery = true;
}

void requestClose(HWND window) {
    if (window != nullptr) PostMessageA(window, WM_CLOSE, 0, 0);
}

void destroy(HWND window) { DestroyWindow(window); }

// Every window is asked to close, as for the system's quit request.
void passOnStopRequest() {
    if (stopRequested && orvanth::platform::forEachLiveWindow(requestClose) > 0) stopRequested = false;
}

bool interrupts(const device::Event& event) {
    switch (event.type) {
        case device::EventType::CloseRequest:
        case device::EventType::Stop:
        case device::EventType::DisplayLost:
            return true;
        case device::EventType::KeyDown:
            return !event.repeat;
        default:
            return false;
    }
}

void translate(const device::Event& event) {
    using orvanth::platform::windowFromDevice;
    if (interrupts(event)) ++interruptions;
    switch (event.type) {
        case device::EventType::CloseRequest:
            // Without a window: the system asks the program to end, and every window is asked to close.
            if (event.window == nullptr) {
                orvanth::platform::forEachLiveWindow(requestClose);
            } else {
                requestClose(windowFromDevice(event.window));
            }
            break;
        case device::EventType::Stop:
            stopRequested = true;
            break;
        case device::EventType::DisplayLost:
            // The windows are gone with their display: destroyed as if closed, without a word to the display.
            orvanth::platform::forEachLiveWindow(destroy);
            break;
        case device::EventType::KeyDown:
        case device::EventType::KeyUp:
            noteKeyEvent(event);
            // Alt+F4 is the system's close command for the window that has the keyboard.
            if (event.type == device::EventType::KeyDown && !event.repeat && event.key == device::Key::F4 &&
                (event.modifiers & device::modifier::Alt) != 0) {
                requestClose(windowFromDevice(event.window));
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
    device::Event event;
    while (device::pollEvent(event)) translate(event);
    passOnStopRequest();
    postDueWaveNotifications();
}

std::uint64_t interruptionCount() { return interruptions; }

KeyTransitions takeKeyTransitions(device::Key which) {
    auto& key = keys[static_cast<std::size_t>(which)];
    const KeyTransitions seen = key;
    key.pressedSinceQuery = false;
    return seen;
}

}  // namespace orvanth::platform

// Each call takes the device's pending events first, then at most one message.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    orvanth::platform::pumpEvents();
    return orvanth::platform::takeMessage(msg, window, filterMin, filterMax, removeMessage) ? TRUE : FALSE;
}
