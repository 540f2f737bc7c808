// Window classes and windows on SDL: the one owner of the window records. Creation with its messages, delivery
// to the window procedure, default handling, destruction, the rectangle; the others reach a window only through
// the handle and the functions here.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin_private.h"

// A window of the stand-in. Records are never freed: a destroyed window keeps its (hidden) SDL window, so that a
// GL context made for it stays valid and drawing after the destruction goes nowhere instead of failing.
struct HWND__ {
    WNDPROC procedure = nullptr;
    SDL_Window* sdlWindow = nullptr;
    bool alive = false;
};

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

// A maximised pop-up window takes the whole screen.
bool isFullScreen(DWORD style) { return (style & WS_POPUP) != 0 && (style & WS_MAXIMIZE) != 0; }

// The style's look: every window can take GL and opens hidden; a pop-up has no frame.
Uint32 sdlFlagsFor(DWORD style) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_POPUP) != 0) flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

struct Placement {
    int x;
    int y;
    int width;
    int height;
};

int defaultedPosition(int position, bool popup) {
    if (position != CW_USEDEFAULT) return position;
    return popup ? 0 : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
}

// A full-screen window opens at the screen's size at its origin, so it covers the screen also where no window
// manager acts on the full-screen request. Other windows open where and as large as asked, with defaults.
Placement placementFor(DWORD style, int x, int y, int width, int height,
                       const std::optional<orvanth::platform::FullScreenPlan>& fullScreen) {
    const bool popup = (style & WS_POPUP) != 0;
    if (fullScreen) return Placement{0, 0, fullScreen->width, fullScreen->height};
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    return Placement{defaultedPosition(x, popup), defaultedPosition(y, popup), width, height};
}

// A new visible window comes to the front with the keyboard, so keys already held down are seen too.
void showWithFocus(SDL_Window* window) {
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

SDL_Window* openSdlWindow(LPCSTR caption, DWORD style, int x, int y, int width, int height) {
    std::optional<orvanth::platform::FullScreenPlan> fullScreen;
    if (isFullScreen(style)) {
        fullScreen = orvanth::platform::planFullScreen();
        if (!fullScreen) return nullptr;
    }
    const Placement at = placementFor(style, x, y, width, height, fullScreen);
    orvanth::platform::requestWindowPixelFormat();
    SDL_Window* window = SDL_CreateWindow(caption != nullptr ? caption : "", at.x, at.y, at.width, at.height,
                                          sdlFlagsFor(style));
    if (window == nullptr) return nullptr;
    if (fullScreen) {
        orvanth::platform::enterFullScreen(window, *fullScreen);
    } else if ((style & WS_MAXIMIZE) != 0) {
        SDL_MaximizeWindow(window);
    }
    if ((style & WS_VISIBLE) != 0) showWithFocus(window);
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

void requestWindowPixelFormat() {
    // Double-buffered RGBA, 8 bits per colour channel, a 24-bit depth buffer. No version or profile request: the
    // driver then gives its legacy (compatibility) context.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

LRESULT deliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    return window->procedure(window, message, wParam, lParam);
}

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

using orvanth::platform::deliverToWindow;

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
    window->alive = true;

    // The window procedure sees the window being made, and may refuse it.
    CREATESTRUCTA creation{param, instance, menu,  parent,    height,    width,
                           y,     x,        static_cast<LONG>(style), windowName, className, exStyle};
    const auto creationParameter = reinterpret_cast<LPARAM>(&creation);
    if (deliverToWindow(window, WM_NCCREATE, 0, creationParameter) == FALSE) {
        retire(window);
        return nullptr;
    }
    if (deliverToWindow(window, WM_CREATE, 0, creationParameter) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        int drawableWidth = 0;
        int drawableHeight = 0;
        SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
        deliverToWindow(window, WM_SHOWWINDOW, TRUE, 0);
        deliverToWindow(window, WM_ACTIVATE, WA_ACTIVE, 0);
        deliverToWindow(window, WM_SIZE, (style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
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
    deliverToWindow(window, WM_DESTROY, 0, 0);
    deliverToWindow(window, WM_NCDESTROY, 0, 0);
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
