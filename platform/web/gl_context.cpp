// Device contexts, pixel formats, GL contexts and the buffer swap on WebGL2. The one pixel format is the canvas's:
// RGBA with 8 bits a channel, opaque, with a depth buffer. The swap hands the frame to the browser and waits for
// its next animation frame (the program is built with Asyncify, so the host's blocking loop can wait there).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <epoxy/gl.h>

#include "platform/web/web_private.h"

namespace {

constexpr int kWindowPixelFormat = 1;
// The greetings strip's width needs textures this wide; every GL the desktop demo accepts has them.
constexpr GLint kWidestTextureNeeded = 4096;

EM_ASYNC_JS(void, waitForNextAnimationFrame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
    if (Module.orvanth && Module.orvanth.onFrame) Module.orvanth.onFrame();
});

}  // namespace

namespace orvanth::platform::web {

int glVersionOfCurrentContext() {
    if (emscripten_webgl_get_current_context() == 0) return 0;
    GLint widest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &widest);
    return widest >= kWidestTextureNeeded ? 42 : 30;
}

}  // namespace orvanth::platform::web

// A device context stands for its window.
HDC GetDC(HWND window) { return IsWindow(window) != FALSE ? reinterpret_cast<HDC>(window) : nullptr; }

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* request) {
    return dc != nullptr && request != nullptr ? kWindowPixelFormat : 0;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    return dc != nullptr && format == kWindowPixelFormat ? TRUE : FALSE;
}

HGLRC wglCreateContext(HDC dc) {
    if (dc == nullptr) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the window shows the picture's colour, whatever its alpha
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(orvanth::platform::web::kCanvas, &attributes);
    return context > 0 ? reinterpret_cast<HGLRC>(context) : nullptr;
}

BOOL wglMakeCurrent(HDC, HGLRC context) {
    const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
    return emscripten_webgl_make_context_current(handle) == EMSCRIPTEN_RESULT_SUCCESS ? TRUE : FALSE;
}

HGLRC wglGetCurrentContext() { return reinterpret_cast<HGLRC>(emscripten_webgl_get_current_context()); }

BOOL SwapBuffers(HDC dc) {
    if (dc == nullptr) return FALSE;
    waitForNextAnimationFrame();
    return TRUE;
}
