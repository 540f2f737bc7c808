// Window classes and windows on SDL: creation with its messages, default handling, destruction, the rectangle.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/windowing.h"

namespace {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

std::vector<WindowClass> classes;
std::vector<std::unique_ptr<HWND__>> windows;  // every window ever made; see HWND__ for why none is freed
int cursorCount = 0;                           // the cursor shows while this is 0 or more

const WindowClass* findClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    auto found = std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) { return c.name == name; });
    return found == classes.end() ? nullptr : &*found;
}

// A switched display mode lasts only as long as the process: at exit, full-screen windows that switched it leave
// full screen, which puts the desktop's mode back.
void leaveSwitchedModes() {
    for (const auto& window : windows) {
        const Uint32 flags = SDL_GetWindowFlags(window->sdlWindow);
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window->sdlWindow, 0);
        }
    }
}

void switchModeForWindow(SDL_Window* window, const SDL_DisplayMode& mode) {
    static bool restoreRegistered = false;
    if (SDL_SetWindowDisplayMode(window, &mode) != 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    if (!restoreRegistered) {
        std::atexit(leaveSwitchedModes);
        restoreRegistered = true;
    }
}

int defaultedPosition(int position, bool popup) {
    if (position != CW_USEDEFAULT) return position;
    return popup ? 0 : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
}

// A maximised pop-up window takes the whole screen: switching to the kept display mode when there is one and it
// differs from the desktop's, otherwise at the desktop's own size. It is opened at that size at the screen's
// origin, so it covers the screen also where no window manager acts on the full-screen request.
SDL_Window* openSdlWindow(LPCSTR caption, DWORD style, int x, int y, int width, int height) {
    const bool popup = (style & WS_POPUP) != 0;
    const bool maximized = (style & WS_MAXIMIZE) != 0;
    const bool fullScreen = popup && maximized;
    SDL_DisplayMode desktop{};
    SDL_DisplayMode screen{};
    std::optional<SDL_DisplayMode> switchTo;
    if (fullScreen) {
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return nullptr;
        screen = desktop;
        const std::optional<SDL_DisplayMode> kept = orvanth::platform::keptDisplayMode();
        if (kept && (kept->w != desktop.w || kept->h != desktop.h)) {
            switchTo = kept;
            screen = *kept;
        }
        x = 0;
        y = 0;
        width = screen.w;
        height = screen.h;
    } else if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    orvanth::platform::requestWindowPixelFormat();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (popup) flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(caption != nullptr ? caption : "", defaultedPosition(x, popup),
                                          defaultedPosition(y, popup), width, height, flags);
    if (window == nullptr) return nullptr;
    if (fullScreen) {
        if (switchTo) {
            switchModeForWindow(window, *switchTo);
        } else {
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    } else if (maximized) {
        SDL_MaximizeWindow(window);
    }
    if ((style & WS_VISIBLE) != 0) {
        // A new visible window comes to the front with the keyboard, so keys already held down are seen too.
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    return window;
}

LPARAM sizeParameter(int width, int height) {
    return static_cast<LPARAM>((static_cast<DWORD>(height & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF));
}

// The window stops existing for the program; its SDL window is only hidden (see HWND__).
void retire(HWND window) {
    window->alive = false;
    SDL_HideWindow(window->sdlWindow);
}

}  // namespace

namespace orvanth::platform {

HWND windowFromSdlId(Uint32 id) {
    for (const auto& window : windows) {
        if (window->alive && SDL_GetWindowID(window->sdlWindow) == id) return window.get();
    }
    return nullptr;
}

int forEachLiveWindow(void (*visit)(HWND)) {
    // Visiting may destroy windows or make new ones, so walk a copy of the live handles.
    std::vector<HWND> live;
    for (const auto& window : windows) {
        if (window->alive) live.push_back(window.get());
    }
    for (HWND window : live) visit(window);
    return static_cast<int>(live.size());
}

void hideAllWindows() {
    for (const auto& window : windows) SDL_HideWindow(window->sdlWindow);
}

SDL_Window* anySdlWindow() { return windows.empty() ? nullptr : windows.front()->sdlWindow; }

SDL_Window* sdlWindowOf(HWND window) { return window != nullptr ? window->sdlWindow : nullptr; }

}  // namespace orvanth::platform

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
        windowClass->lpszClassName == nullptr || findClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    classes.push_back(WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc});
    return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
    const WindowClass* windowClass = findClass(className);
    if (windowClass == nullptr || !orvanth::platform::ensureVideo()) return nullptr;
    SDL_Window* sdlWindow = openSdlWindow(windowName, style, x, y, width, height);
    if (sdlWindow == nullptr) return nullptr;

    HWND window = windows.emplace_back(std::make_unique<HWND__>()).get();
    window->procedure = windowClass->procedure;
    window->sdlWindow = sdlWindow;
    window->ownerQueue = &orvanth::platform::currentThreadQueue();
    window->dc.window = window;
    window->alive = true;

    // The window procedure sees the window being made, and may refuse it.
    CREATESTRUCTA creation{param, instance, menu,  parent,    height,    width,
                           y,     x,        static_cast<LONG>(style), windowName, className, exStyle};
    const auto creationParameter = reinterpret_cast<LPARAM>(&creation);
    if (SendMessageA(window, WM_NCCREATE, 0, creationParameter) == FALSE) {
        retire(window);
        return nullptr;
    }
    if (SendMessageA(window, WM_CREATE, 0, creationParameter) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
        SendMessageA(window, WM_SHOWWINDOW, TRUE, 0);
        SendMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
        SendMessageA(window, WM_SIZE, (style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                     sizeParameter(drawableWidth, drawableHeight));
    }
    return window;
}

BOOL IsWindow(HWND window) {
    return std::any_of(windows.begin(), windows.end(),
                       [&](const auto& known) { return known.get() == window && known->alive; })
               ? TRUE
               : FALSE;
}

BOOL DestroyWindow(HWND window) {
    if (!IsWindow(window)) return FALSE;
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    retire(window);
    return TRUE;
}

// Default handling: a close request destroys the window; creation goes ahead; everything else is ignored.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_NCCREATE:
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

// The rectangle in screen pixels: the drawable's size, which is what GL renders into.
BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!IsWindow(window) || rect == nullptr) return FALSE;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window->sdlWindow, &x, &y);
    SDL_GL_GetDrawableSize(window->sdlWindow, &width, &height);
    *rect = RECT{x, y, x + width, y + height};
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursorCount += show != FALSE ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}
