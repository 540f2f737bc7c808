// The display: SDL's video side, the screen's size and the display mode. A requested mode is kept, applied when
// a full-screen window opens, and put back when the process ends.
#include <cstdlib>
#include <vector>

#include "platform/standin_private.h"
#include "platform/video_drivers.h"

namespace {

std::optional<SDL_DisplayMode> keptMode;
std::vector<SDL_Window*> windowsThatSwitched;  // SDL windows are never freed here (see window.cpp)

bool modeMatches(const SDL_DisplayMode& offered, const DEVMODEA& request) {
    if ((request.dmFields & DM_PELSWIDTH) != 0 && static_cast<DWORD>(offered.w) != request.dmPelsWidth) return false;
    if ((request.dmFields & DM_PELSHEIGHT) != 0 && static_cast<DWORD>(offered.h) != request.dmPelsHeight) {
        return false;
    }
    if ((request.dmFields & DM_BITSPERPEL) != 0 && SDL_BITSPERPIXEL(offered.format) != request.dmBitsPerPel) {
        return false;
    }
    if ((request.dmFields & DM_DISPLAYFREQUENCY) != 0 &&
        static_cast<DWORD>(offered.refresh_rate) != request.dmDisplayFrequency) {
        return false;
    }
    return true;
}

// A switched display mode lasts only as long as the process: at exit, the windows that switched it and are still
// full screen leave full screen, which puts the desktop's mode back.
void putSwitchedModesBack() {
    for (SDL_Window* window : windowsThatSwitched) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window, 0);
        }
    }
}

void rememberSwitch(SDL_Window* window) {
    if (windowsThatSwitched.empty()) std::atexit(putSwitchedModesBack);
    windowsThatSwitched.push_back(window);
}

}  // namespace

namespace orvanth::platform {

bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // The stop signals are already caught (see events.cpp) and reach the windows as WM_CLOSE; SDL leaves them be.
    // Closing the last window is not a quit request of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    chooseVideoDrivers(VideoUse::Screen);  // only drivers that put the demo on a screen
    // SDL is never shut down: closing the display from an exit handler can hang the software GL driver, and
    // everything is left to the end of the process anyway.
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The screen is the kept mode's size when one is kept and it differs from the desktop's, else the desktop's own.
std::optional<FullScreenPlan> planFullScreen() {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return std::nullopt;
    if (keptMode && (keptMode->w != desktop.w || keptMode->h != desktop.h)) {
        return FullScreenPlan{keptMode->w, keptMode->h, keptMode};
    }
    return FullScreenPlan{desktop.w, desktop.h, std::nullopt};
}

// A mode the display then refuses leaves the window full screen at the desktop's size.
void enterFullScreen(SDL_Window* window, const FullScreenPlan& plan) {
    if (plan.switchTo && SDL_SetWindowDisplayMode(window, &*plan.switchTo) == 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        rememberSwitch(window);
        return;
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace orvanth::platform

// The mode is not switched here: it is kept, and a full-screen window switches to it when it opens. A request the
// display does not offer is refused and leaves the desktop's mode in place.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (mode == nullptr) {
        keptMode.reset();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!orvanth::platform::ensureVideo()) return DISP_CHANGE_FAILED;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode offered;
        if (SDL_GetDisplayMode(0, i, &offered) == 0 && modeMatches(offered, *mode)) {
            keptMode = offered;
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_BADMODE;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    SDL_DisplayMode desktop;
    if (!orvanth::platform::ensureVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return 0;
    return index == SM_CXSCREEN ? desktop.w : desktop.h;
}
