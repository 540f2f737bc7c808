// Window classes and windows: the one owner of the window records. Creation with its messages, delivery to the
// window procedure, default handling, destruction, the rectangle; the others reach a window only through the
// handle and the functions here. What a window looks like on the screen is the device layer's.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin_private.h"

namespace device = orvanth::platform::device;

// A window of the stand-in. Records are never freed: a destroyed window keeps its (hidden) device window, so that
// a GL context made for it stays valid and drawing after the destruction goes nowhere instead of failing.
struct HWND__ {
    WNDPROC procedure = nullptr;
    device::Window* deviceWindow = nullptr;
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

// A maximised pop-up window takes the whole screen; a pop-up has no frame; every window opens hidden unless its
// style says visible.
device::WindowDescription describe(LPCSTR caption, DWORD style, int x, int y, int width, int height) {
    const bool popup = (style & WS_POPUP) != 0;
    const bool maximised = (style & WS_MAXIMIZE) != 0;
    device::WindowDescription description;
    description.title = caption != nullptr ? caption : "";
    description.frame = !popup;
    if (popup && maximised) {
        description.mode = device::WindowMode::FullScreen;
        description.fullScreenMode = orvanth::platform::keptDisplayMode();
        return description;
    }
    description.mode = (style & WS_VISIBLE) != 0 ? device::WindowMode::Windowed : device::WindowMode::Hidden;
    description.maximised = maximised;
    if (width != CW_USEDEFAULT && height != CW_USEDEFAULT) {
        description.width = width;
        description.height = height;
    }
    // A pop-up without a place opens at the screen's origin.
    if (x != CW_USEDEFAULT) description.x = x; else if (popup) description.x = 0;
    if (y != CW_USEDEFAULT) description.y = y; else if (popup) description.y = 0;
    return description;
}

LPARAM sizeParameter(int width, int height) {
    return static_cast<LPARAM>((static_cast<DWORD>(height & 0xFFFF) << 16) | static_cast<DWORD>(width & 0xFFFF));
}

// The window stops existing for the program; its device window is only closed (see HWND__).
void retire(HWND window) {
    window->alive = false;
    device::closeWindow(window->deviceWindow);
}

}  // namespace

namespace orvanth::platform {

LRESULT deliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return 0;
    return window->procedure(window, message, wParam, lParam);
}

HWND windowFromDevice(const device::Window* deviceWindow) {
    for (const auto& window : windows) {
        if (window->alive && window->deviceWindow == deviceWindow) return window.get();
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

device::Window* deviceWindowOf(HWND window) { return window != nullptr ? window->deviceWindow : nullptr; }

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
    if (windowClass == nullptr) return nullptr;
    std::string error;
    device::Window* deviceWindow = device::openWindow(describe(windowName, style, x, y, width, height), error);
    if (deviceWindow == nullptr) return nullptr;

    HWND window = windows.emplace_back(std::make_unique<HWND__>()).get();
    window->procedure = windowClass->procedure;
    window->deviceWindow = deviceWindow;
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
        const device::Size drawable = device::drawableSize(deviceWindow);
        deliverToWindow(window, WM_SHOWWINDOW, TRUE, 0);
        deliverToWindow(window, WM_ACTIVATE, WA_ACTIVE, 0);
        deliverToWindow(window, WM_SIZE, (style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED,
                        sizeParameter(drawable.width, drawable.height));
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
    const device::Point at = device::windowPosition(window->deviceWindow);
    const device::Size size = device::drawableSize(window->deviceWindow);
    *rect = RECT{at.x, at.y, at.x + size.width, at.y + size.height};
    return TRUE;
}

int ShowCursor(BOOL show) {
    cursorCount += show != FALSE ? 1 : -1;
    device::showCursor(cursorCount >= 0);
    return cursorCount;
}
