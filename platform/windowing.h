#pragma once
// Records and hooks shared by the window, message, GL and key pieces of the platform stand-in; not for host code.
#include <SDL.h>

#include <optional>

#include "platform/win32_standin.h"

namespace orvanth::platform {

struct MessageQueue;

}  // namespace orvanth::platform

// A window's device context: the window it draws to and the pixel format it was given (0 until set).
struct HDC__ {
    HWND__* window = nullptr;
    int pixelFormat = 0;
};

// A window of the stand-in. Records are never freed: a destroyed window keeps its (hidden) SDL window, so that a
// GL context made for it stays valid and drawing after the destruction goes nowhere instead of failing.
struct HWND__ {
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    orvanth::platform::MessageQueue* ownerQueue = nullptr;
    HDC__ dc;
    bool alive = false;
};

struct HGLRC__ {
    SDL_GLContext context = nullptr;
};

namespace orvanth::platform {

// Starts SDL's video side once per process. False when there is no display to talk to.
bool ensureVideo();

// The display mode kept by the last successful ChangeDisplaySettingsA, applied when a full-screen window opens.
std::optional<SDL_DisplayMode> keptDisplayMode();

// Sets SDL's GL attributes to the one pixel format windows get here; a window's GL visual is fixed when it opens.
void requestWindowPixelFormat();

// Reads SDL's pending events: close and quit requests become WM_CLOSE posted to the windows, keys update the
// state GetAsyncKeyState reports. Then gives wave playback its turn.
void pumpEvents();

// Key state, fed by pumpEvents.
void noteKeyEvent(const SDL_KeyboardEvent& event);

// The queue of the calling thread, and posting into any queue.
MessageQueue& currentThreadQueue();
void postToQueue(MessageQueue& queue, const MSG& message);

// The live window that owns this SDL window id, or null.
HWND windowFromSdlId(Uint32 id);
// Every live window, for requests that concern them all (a quit request from the system); returns how many.
int forEachLiveWindow(void (*visit)(HWND));
// Some SDL window of ours (live or not), for questions to the display behind it; null before the first window.
SDL_Window* anySdlWindow();
// The SDL window behind a window handle (also after the window was destroyed), for tests that drive SDL.
SDL_Window* sdlWindowOf(HWND window);

}  // namespace orvanth::platform
