#pragma once
// The platform stand-in from the inside: what its files offer one another. Not for host code. Written once over
// the device layer (device.h), for every backend.
//
// platform/ owns the Windows services the host calls: the display mode (display.cpp), the window records
// (window.cpp, their only owner), the message queue (messages.cpp), the one place that takes the device's events
// and turns them into messages (events.cpp), the key state (keyboard.cpp), pixel formats and GL contexts
// (gl_context.cpp), the clock, and wave playback by command strings (mci.cpp, wave_*.cpp).
//
// The calls run one way, each file using only files further right or below (no file calls back up):
//   keyboard.cpp   -> events.cpp, device.h
//   events.cpp     -> messages.cpp, window.cpp, wave_playback.cpp, device.h
//   messages.cpp   -> window.cpp, clock.cpp
//   gl_context.cpp -> window.cpp, device.h
//   wave_playback.cpp -> wave_output.cpp, wave_feed.cpp, audio/ (the file's judgement), device.h
//   wave_feed.cpp  -> audio/ (the file read ahead); knows no audio library
//   mci.cpp        -> wave_command.cpp, wave_playback.cpp
//   window.cpp     -> display.cpp, device.h
#include <cstdint>
#include <optional>

#include "platform/device.h"
#include "platform/message_queue.h"
#include "platform/win32_standin.h"

namespace orvanth::platform {

// display.cpp: the display mode asked for, applied when a full-screen window opens.
std::optional<device::DisplayModeRequest> keptDisplayMode();

// window.cpp: the window records (and deliverToWindow, message_queue.h).

// The live window that owns this device window, or null.
HWND windowFromDevice(const device::Window* window);

// Every live window, for requests that concern them all (a quit request from the system); returns how many.
int forEachLiveWindow(void (*visit)(HWND));

// The device window behind a window handle (also after the window was destroyed).
device::Window* deviceWindowOf(HWND window);

// events.cpp: the one place that takes the device's events.

// Takes the device's pending events: close requests (and stop signals) become WM_CLOSE posted to the windows, a
// lost display destroys them, key events update the key transitions. Then posts the wave notifications that are
// due.
void pumpEvents();

// How many pumped events so far asked the program to stop (a close request, a stop signal, the display lost) or
// pressed a key.
std::uint64_t interruptionCount();

// What the pumped key events said about one key: down now, and pressed since the previous call for it (which
// clears that).
struct KeyTransitions {
    bool down = false;
    bool pressedSinceQuery = false;
};
KeyTransitions takeKeyTransitions(device::Key key);

// gl_context.cpp: the device context behind a GL context handle.
device::GlContext* deviceContextOf(HGLRC context);

}  // namespace orvanth::platform
