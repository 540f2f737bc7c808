// The window on the web: the page's one canvas, whose drawing buffer takes the size the window opens at. A
// full-screen window opens at the requested display mode when the page's window holds it (the canvas is shown
// scaled to fit, its aspect kept), else at the page window's own size, as the demo does where the display has no
// such mode. The GL context is WebGL2's; the swap hands the frame to the browser and waits for its next
// animation frame (the program is built with Asyncify, so the host's blocking loop can wait there).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/device_backend.h"
#include "platform/web/web_private.h"

namespace orvanth::platform::device {

struct Window {
    int width = 0;
    int height = 0;
    bool open = true;
};

struct GlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
};

namespace {

// The greetings strip's width needs textures this wide; every GL the desktop demo accepts has them.
constexpr GLint kWidestTextureNeeded = 4096;

std::vector<std::unique_ptr<Window>> windows;  // kept, so a stale pointer never names another window

// The page window's size in device pixels.
EM_JS(int, pageWindowWidth, (), { return Math.floor(window.innerWidth * (window.devicePixelRatio || 1)); });
EM_JS(int, pageWindowHeight, (), { return Math.floor(window.innerHeight * (window.devicePixelRatio || 1)); });
EM_JS(void, showCursorOnCanvas, (int show), {
    if (Module.canvas) Module.canvas.style.cursor = show ? "" : "none";
});

EM_ASYNC_JS(void, waitForNextAnimationFrame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
    if (Module.orvanth && Module.orvanth.onFrame) Module.orvanth.onFrame();
});

Size sizeFor(const WindowDescription& description) {
    if (description.mode != WindowMode::FullScreen) return Size{description.width, description.height};
    const Size page{pageWindowWidth(), pageWindowHeight()};
    const auto& mode = description.fullScreenMode;
    const bool modeFits = mode && mode->width && mode->height && *mode->width > 0 && *mode->height > 0 &&
                          *mode->width <= page.width && *mode->height <= page.height;
    return modeFits ? Size{*mode->width, *mode->height} : page;
}

}  // namespace

Window* openWindow(const WindowDescription& description, std::string& error) {
    const Size size = sizeFor(description);
    if (size.width <= 0 || size.height <= 0 ||
        emscripten_set_canvas_element_size(web::kCanvas, size.width, size.height) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "the page's canvas cannot take the window's size";
        return nullptr;
    }
    web::listenToKeys();
    if (!description.cursor) showCursorOnCanvas(0);
    Window* window = windows.emplace_back(std::make_unique<Window>()).get();
    window->width = size.width;
    window->height = size.height;
    return window;
}

void closeWindow(Window* window) {
    if (window != nullptr) window->open = false;
}

GlContext* createContext(Window* window, std::string& error) {
    if (window == nullptr) {
        error = "no window for a GL context";
        return nullptr;
    }
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;  // the window shows the picture's colour, whatever its alpha
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(web::kCanvas, &attributes);
    if (handle <= 0) {
        error = "the browser gives no WebGL2 context";
        return nullptr;
    }
    return new GlContext{handle};
}

void deleteContext(GlContext* context) {
    if (context == nullptr) return;
    if (currentContext() == context) makeCurrent(nullptr, nullptr);
    emscripten_webgl_destroy_context(context->handle);
    delete context;
}

bool makeCurrent(Window* window, GlContext* context) {
    if (context == nullptr) {
        emscripten_webgl_make_context_current(0);
        noteCurrent(nullptr, nullptr);
        return true;
    }
    if (window == nullptr || emscripten_webgl_make_context_current(context->handle) != EMSCRIPTEN_RESULT_SUCCESS) {
        return false;
    }
    noteCurrent(window, context);
    return true;
}

void swap(Window* window) {
    if (window != nullptr) waitForNextAnimationFrame();
}

// The browser shows a frame at each of its animation frames.
bool setSwapInterval(int interval) { return interval == 1; }

Size drawableSize(const Window* window) { return window != nullptr ? Size{window->width, window->height} : Size{}; }
Point windowPosition(const Window*) { return Point{}; }
void setTitle(Window*, const std::string&) {}  // the page's title is the page's own
void showCursor(bool show) { showCursorOnCanvas(show ? 1 : 0); }

Size screenSize() { return Size{pageWindowWidth(), pageWindowHeight()}; }

// The page's window decides at the full-screen window's opening whether the mode can be had; a mode needs its
// size.
std::optional<bool> offersDisplayMode(const DisplayModeRequest& request) {
    return request.width.has_value() && request.height.has_value();
}

bool displayReached() { return true; }
bool displayLost() { return false; }

}  // namespace orvanth::platform::device

namespace orvanth::platform::web {

// What the desktop's GL version stands for on WebGL2: 4.2 where textures are as wide as the strip needs.
int glVersionOfCurrentContext() {
    if (emscripten_webgl_get_current_context() == 0) return 0;
    GLint widest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &widest);
    return widest >= device::kWidestTextureNeeded ? 42 : 30;
}

}  // namespace orvanth::platform::web
