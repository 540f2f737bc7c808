// Window classes, windows and the display on the web: a window is the page's one canvas, whose drawing buffer
// takes the size the window opens at. A full-screen window opens at the kept display mode when the page's window
// holds it (the canvas is shown scaled to fit, its aspect kept), else at the page window's own size, as the demo
// does where the display has no such mode. Destroyed windows are kept, so a GL context made for one stays valid.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/web_private.h"

struct HWND__ {
    WNDPROC procedure = nullptr;
    int width = 0;
    int height = 0;
    bool alive = false;
};

namespace {

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

std::vector<WindowClass> classes;
std::vector<std::unique_ptr<HWND__>> windows;
int cursorCount = 0;  // the cursor shows while this is 0 or more
DWORD keptWidth = 0;   // the display mode asked for, 0 until then
DWORD keptHeight = 0;

// The page window's size in device pixels.
EM_JS(int, pageWindowWidth, (), { return Math.floor(window.innerWidth * (window.devicePixelRatio || 1)); });
EM_JS(int, pageWindowHeight, (), { return Math.floor(window.innerHeight * (window.devicePixelRatio || 1)); });
EM_JS(void, showCursorOnCanvas, (int show), {
    if (Module.canvas) Module.canvas.style.cursor = show ? "" : "none";
});

const WindowClass* findClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    auto found = std::find_if(classes.begin(), classes.end(), [&](const WindowClass& c) { return c.name == name; });
    return found == classes.end() ? nullptr : &*found;
}

bool isFullScreen(DWORD style) { return (style & WS_POPUP) != 0 && (style & WS_MAXIMIZE) != 0; }

void sizeFor(DWORD style, int& width, int& height) {
    if (isFullScreen(style)) {
        const int pageWidth = pageWindowWidth();
        const int pageHeight = pageWindowHeight();
        const bool modeFits = keptWidth > 0 && keptHeight > 0 && static_cast<int>(keptWidth) <= pageWidth &&
                              static_cast<int>(keptHeight) <= pageHeight;
        width = modeFits ? static_cast<int>(keptWidth) : pageWidth;
        height = modeFits ? static_cast<int>(keptHeight) : pageHeight;
    } else if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
}

LPARAM sizeParameter(int width, int height) {
    return static_cast<LPARAM>((static_cast<DWORD>(height & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF));
}

}  // namespace

namespace orvanth::platform {

LRESULT deliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    return window->procedure(window, message, wParam, lParam);
}

}  // namespace orvanth::platform

using orvanth::platform::deliverToWindow;

// The mode is kept for the full-screen window to come; the page's window decides whether it can be had.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD) {
    if (mode == nullptr) return DISP_CHANGE_SUCCESSFUL;
    if ((mode->dmFields & DM_PELSWIDTH) == 0 || (mode->dmFields & DM_PELSHEIGHT) == 0) return DISP_CHANGE_BADMODE;
    keptWidth = mode->dmPelsWidth;
    keptHeight = mode->dmPelsHeight;
    return DISP_CHANGE_SUCCESSFUL;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return pageWindowWidth();
        case SM_CYSCREEN: return pageWindowHeight();
        default: return 0;
    }
}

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
    if (windowClass == nullptr) return nullptr;
    sizeFor(style, width, height);
    if (width <= 0 || height <= 0 ||
        emscripten_set_canvas_element_size(orvanth::platform::web::kCanvas, width, height) != EMSCRIPTEN_RESULT_SUCCESS) {
        return nullptr;
    }
    orvanth::platform::web::listenToKeys();

    HWND window = windows.emplace_back(std::make_unique<HWND__>()).get();
    *window = HWND__{windowClass->procedure, width, height, true};

    CREATESTRUCTA creation{param, instance, menu,  parent,    height,    width,
                           y,     x,        static_cast<LONG>(style), windowName, className, exStyle};
    const auto creationParameter = reinterpret_cast<LPARAM>(&creation);
    if (deliverToWindow(window, WM_NCCREATE, 0, creationParameter) == FALSE) {
        window->alive = false;
        return nullptr;
    }
    if (deliverToWindow(window, WM_CREATE, 0, creationParameter) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0) {
        deliverToWindow(window, WM_SHOWWINDOW, TRUE, 0);
        deliverToWindow(window, WM_ACTIVATE, WA_ACTIVE, 0);
        deliverToWindow(window, WM_SIZE, (style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                        sizeParameter(width, height));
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
    window->alive = false;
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

// The rectangle in the canvas's drawing-buffer pixels, which is what GL renders into.
BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!IsWindow(window) || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, window->width, window->height};
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursorCount += show != FALSE ? 1 : -1;
    showCursorOnCanvas(cursorCount >= 0 ? 1 : 0);
    return cursorCount;
}
