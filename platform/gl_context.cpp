// Device contexts, pixel formats, GL contexts and the buffer swap, on the device layer's GL contexts.
//
// Windows here get one pixel format, fixed when the window opens (a GL window's visual cannot change later; see
// device.h): double-buffered RGBA with 8 bits per colour channel (32 bits a pixel) and a 24-bit depth buffer.
// ChoosePixelFormat hands it out for every request for a GL-capable RGBA format.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin_private.h"

namespace device = orvanth::platform::device;

// A window's device context: the window it draws to and the pixel format it was given (0 until set).
struct HDC__ {
    HWND window = nullptr;
    int pixelFormat = 0;
};

struct HGLRC__ {
    device::GlContext* context = nullptr;
};

namespace {

constexpr int kWindowPixelFormat = 1;

std::vector<std::unique_ptr<HDC__>> deviceContexts;  // one per window, kept as long as the window records
// Contexts live until the process ends: the list is never destroyed, so that nothing at exit deletes a context
// (on a display that may be gone by then) and every context stays reachable to the end.
auto& contexts = *new std::vector<std::unique_ptr<HGLRC__>>;
thread_local HGLRC currentContext = nullptr;

bool hasLiveWindow(HDC dc) { return dc != nullptr && IsWindow(dc->window) != FALSE; }

device::Window* deviceWindowOf(HDC dc) { return orvanth::platform::deviceWindowOf(dc->window); }

}  // namespace

namespace orvanth::platform {

device::GlContext* deviceContextOf(HGLRC context) { return context != nullptr ? context->context : nullptr; }

}  // namespace orvanth::platform

// A window has one device context, made the first time it is asked for.
HDC GetDC(HWND window) {
    if (IsWindow(window) == FALSE) return nullptr;
    const auto found = std::find_if(deviceContexts.begin(), deviceContexts.end(),
                                    [&](const auto& dc) { return dc->window == window; });
    if (found != deviceContexts.end()) return found->get();
    HDC dc = deviceContexts.emplace_back(std::make_unique<HDC__>()).get();
    dc->window = window;
    return dc;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    if (!hasLiveWindow(dc) || request == nullptr) return 0;
    const bool glRgba = (request->dwFlags & PFD_SUPPORT_OPENGL) != 0 && request->iPixelType == PFD_TYPE_RGBA;
    return glRgba ? kWindowPixelFormat : 0;
}

// A window's pixel format is set once; setting it again succeeds only with the same format.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!hasLiveWindow(dc) || format != kWindowPixelFormat) return FALSE;
    if (dc->pixelFormat != 0) return dc->pixelFormat == format ? TRUE : FALSE;
    dc->pixelFormat = format;
    return TRUE;
}

// Makes a context for the window without making it current.
HGLRC wglCreateContext(HDC dc) {
    if (!hasLiveWindow(dc) || dc->pixelFormat == 0) return nullptr;
    std::string error;
    device::GlContext* context = device::createContext(deviceWindowOf(dc), error);
    if (context == nullptr) return nullptr;
    HGLRC handle = contexts.emplace_back(std::make_unique<HGLRC__>()).get();
    handle->context = context;
    return handle;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (context == nullptr) {
        device::makeCurrent(nullptr, nullptr);
        currentContext = nullptr;
        return TRUE;
    }
    if (!hasLiveWindow(dc) || dc->pixelFormat == 0) return FALSE;
    if (!device::makeCurrent(deviceWindowOf(dc), context->context)) return FALSE;
    currentContext = context;
    return TRUE;
}

HGLRC wglGetCurrentContext() { return currentContext; }

BOOL SwapBuffers(HDC dc) {
    if (!hasLiveWindow(dc) || device::currentWindow() != deviceWindowOf(dc)) return FALSE;
    device::swap(deviceWindowOf(dc));
    return TRUE;
}
