#pragma once
// The platform stand-in from the inside: what its files offer one another. Not for host code; the tests use the
// SDL handles at the end to drive SDL directly.
//
// platform/ owns the Windows services the host calls, on SDL2: the display mode (display.cpp), the window records
// (window.cpp, their only owner), the message queue (messages.cpp), the one place that reads SDL's events and turns
// them into messages (events.cpp), the key state (keyboard.cpp), pixel formats and GL contexts (gl_context.cpp),
// the clock, and wave playback by command strings (mci.cpp, wave_*.cpp).
//
// The calls run one way, each file using only files further right or below (no file calls back up):
//   keyboard.cpp   -> events.cpp, window.cpp
//   events.cpp     -> messages.cpp, window.cpp, wave_playback.cpp
//   messages.cpp   -> window.cpp, clock.cpp
//   gl_context.cpp -> window.cpp
//   wave_playback.cpp -> window.cpp (hides the windows at exit), wave_output.cpp, wave_feed.cpp
//   wave_feed.cpp  -> audio/ (the file read ahead); knows no audio library
//   mci.cpp        -> wave_command.cpp, wave_playback.cpp
//   window.cpp     -> display.cpp
#include <SDL.h>

#include <optional>

#include "platform/message_queue.h"
#include "platform/win32_standin.h"

namespace orvanth::platform {

// display.cpp: SDL's video side and the display mode.

// Starts SDL's video side once per process. False when there is no display to talk to.
bool ensureVideo();

// How a full-screen window opens: at this size, switching the display to the kept mode when it differs from the
// desktop's.
struct FullScreenPlan {
    int width = 0;
    int height = 0;
    std::optional<SDL_DisplayMode> switchTo;
};

// The plan for a full-screen window opening now; none when the desktop's mode cannot be read.
std::optional<FullScreenPlan> planFullScreen();

// Takes the window full screen as planned. A switched mode is put back when the process ends.
void enterFullScreen(SDL_Window* window, const FullScreenPlan& plan);

// window.cpp: the window records (and deliverToWindow, message_queue.h).

// Sets SDL's GL attributes to the one pixel format windows get here; a window's GL visual is fixed when it opens.
void requestWindowPixelFormat();

// The live window that owns this SDL window id, or null.
HWND windowFromSdlId(Uint32 id);

// Every live window, for requests that concern them all (a quit request from the system); returns how many.
int forEachLiveWindow(void (*visit)(HWND));

// Takes every window off the screen at the end of the process, before what still has to wind down.
void hideAllWindows();

// Some SDL window of ours (live or not), for questions to the display behind it; null before the first window.
SDL_Window* anySdlWindow();

// The SDL window behind a window handle (also after the window was destroyed).
SDL_Window* sdlWindowOf(HWND window);

// events.cpp: the one place that reads SDL's events.

// Reads SDL's pending events: close and quit requests (and stop signals) become WM_CLOSE posted to the windows,
// key events update the key transitions. Then posts the wave notifications that are due.
void pumpEvents();

// What the pumped key events said about one key: down now, and pressed since the previous call for it (which
// clears that).
struct KeyTransitions {
    bool down = false;
    bool pressedSinceQuery = false;
};
KeyTransitions takeKeyTransitions(SDL_Scancode scancode);

// gl_context.cpp: GL contexts.

// The SDL context behind a GL context handle.
SDL_GLContext sdlContextOf(HGLRC context);

}  // namespace orvanth::platform
