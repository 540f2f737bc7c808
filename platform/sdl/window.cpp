// Windows, GL contexts and the display on SDL2. A hidden window where no display can be reached is a surfaceless
// GL context (egl/). SDL is never shut down: closing the display from an exit handler can hang the software GL
// driver, and everything is left to the end of the process anyway.
//
// A display whose connection breaks is noted from Xlib's I/O error handlers, which return instead of ending the
// process; from then on nothing here talks to the display again (a window on a dead connection waits for ever
// for the answer to a hide or a full-screen change).
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/device_backend.h"
#include "platform/egl/surfaceless.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/thread_priorities.h"
#include "platform/sdl/video_drivers.h"

namespace orvanth::platform::device {
namespace {

std::vector<std::unique_ptr<Window>> windows;  // every window ever opened; see closeWindow for why none is freed
std::vector<SDL_Window*> windowsThatSwitched;
volatile bool lost = false;

bool live() { return !lost; }

#if defined(SDL_VIDEO_DRIVER_X11)
int noteIoError(Display*) {
    sdl::noteDisplayLost();
    return 0;
}
void returnFromIoError(Display*, void*) { sdl::noteDisplayLost(); }

// Without these, Xlib prints its complaint and ends the process from inside whatever call met the broken
// connection, and the exit handlers then talk to the dead display. They are set in the Xlib that SDL loaded
// (asked for by name, not linked: SDL opens it only where it runs on X11).
void watchForLostDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    static Display* watched = nullptr;
    if (watched == info.info.x11.display) return;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (xlib == nullptr) return;
    const auto setHandler = reinterpret_cast<decltype(&::XSetIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"));
    const auto setExitHandler =
        reinterpret_cast<decltype(&::XSetIOErrorExitHandler)>(dlsym(xlib, "XSetIOErrorExitHandler"));
    if (setHandler == nullptr || setExitHandler == nullptr) return;
    watched = info.info.x11.display;
    setHandler(noteIoError);
    setExitHandler(watched, returnFromIoError, nullptr);
}
#else
void watchForLostDisplay(SDL_Window*) {}
#endif

// Starts SDL's video side once per process, with drivers that suit the first use. False without a display.
bool ensureVideo(VideoUse use) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // The stop signals are caught by the device layer (events.cpp); closing the last window is no quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!chooseVideoDrivers(use)) return false;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void requestPixelFormat() {
    // Double-buffered RGBA, 8 bits per colour channel, a 24-bit depth buffer. No version or profile request: the
    // driver then gives its legacy (compatibility) context.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool modeMatches(const SDL_DisplayMode& offered, const DisplayModeRequest& request) {
    return (!request.width || offered.w == *request.width) && (!request.height || offered.h == *request.height) &&
           (!request.bitsPerPixel || static_cast<int>(SDL_BITSPERPIXEL(offered.format)) == *request.bitsPerPixel) &&
           (!request.refreshRate || offered.refresh_rate == *request.refreshRate);
}

std::optional<SDL_DisplayMode> findMode(const DisplayModeRequest& request) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode offered;
        if (SDL_GetDisplayMode(0, i, &offered) == 0 && modeMatches(offered, request)) return offered;
    }
    return std::nullopt;
}

// A switched display mode lasts only as long as the process: at exit, the windows that switched it and are still
// full screen leave full screen, which puts the desktop's mode back. Not on a lost display.
void putSwitchedModesBack() {
    if (lost) return;
    for (SDL_Window* window : windowsThatSwitched) {
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN) {
            SDL_SetWindowFullscreen(window, 0);
        }
    }
}

// How a full-screen window opens: at this size, switching the display to `switchTo` when it differs from the
// desktop's.
struct FullScreenPlan {
    int width = 0;
    int height = 0;
    std::optional<SDL_DisplayMode> switchTo;
};

std::optional<FullScreenPlan> planFullScreen(const std::optional<DisplayModeRequest>& request) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) return std::nullopt;
    const std::optional<SDL_DisplayMode> kept = request ? findMode(*request) : std::nullopt;
    if (kept && (kept->w != desktop.w || kept->h != desktop.h)) return FullScreenPlan{kept->w, kept->h, kept};
    return FullScreenPlan{desktop.w, desktop.h, std::nullopt};
}

// A mode the display then refuses leaves the window full screen at the desktop's size.
void enterFullScreen(SDL_Window* window, const FullScreenPlan& plan) {
    if (plan.switchTo && SDL_SetWindowDisplayMode(window, &*plan.switchTo) == 0) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
        if (windowsThatSwitched.empty()) std::atexit(putSwitchedModesBack);
        windowsThatSwitched.push_back(window);
        return;
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

Window* keep(SDL_Window* sdlWindow) {
    Window* window = windows.emplace_back(std::make_unique<Window>()).get();
    window->sdl = sdlWindow;
    return window;
}

// A hidden window where no display can carry it: a surfaceless context will.
Window* keepSurfaceless(const WindowDescription& description) {
    Window* window = keep(nullptr);
    window->hidden = true;
    window->surfacelessSize = Size{description.width, description.height};
    return window;
}

SDL_Window* openSdlWindow(const WindowDescription& description, std::string& error) {
    std::optional<FullScreenPlan> fullScreen;
    if (description.mode == WindowMode::FullScreen) {
        fullScreen = planFullScreen(description.fullScreenMode);
        if (!fullScreen) {
            error = std::string("the screen's size cannot be read: ") + SDL_GetError();
            return nullptr;
        }
    }
    const int undefined = description.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED)
                                              : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    int x = description.x.value_or(undefined);
    int y = description.y.value_or(undefined);
    int width = description.width;
    int height = description.height;
    // A full-screen window opens at the screen's size at its origin, so it covers the screen also where no window
    // manager acts on the full-screen request.
    if (fullScreen) {
        x = 0;
        y = 0;
        width = fullScreen->width;
        height = fullScreen->height;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (!description.frame || fullScreen) flags |= SDL_WINDOW_BORDERLESS;
    if (description.resizable) flags |= SDL_WINDOW_RESIZABLE;
    requestPixelFormat();
    // SDL loads the GL driver for the first GL window, and a software one starts its workers then.
    const std::vector<int> before = sdl::processThreads();
    SDL_Window* window = SDL_CreateWindow(description.title.c_str(), x, y, width, height, flags);
    sdl::noteRenderWorkers(sdl::threadsStartedSince(before));
    if (window == nullptr) {
        error = SDL_GetError();
        return nullptr;
    }
    watchForLostDisplay(window);
    if (fullScreen) {
        enterFullScreen(window, *fullScreen);
    } else if (description.maximised) {
        SDL_MaximizeWindow(window);
    }
    if (!description.cursor) SDL_ShowCursor(SDL_DISABLE);
    if (description.mode != WindowMode::Hidden) {
        // A new window comes to the front with the keyboard, so keys already held down are seen too.
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
    }
    return window;
}

}  // namespace

Window* openWindow(const WindowDescription& description, std::string& error) {
    if (lost) {
        error = "the display was lost";
        return nullptr;
    }
    const VideoUse use = description.mode == WindowMode::Hidden ? VideoUse::Hidden : VideoUse::Screen;
    if (!ensureVideo(use)) {
        if (use == VideoUse::Hidden) return keepSurfaceless(description);
        const std::string why = SDL_GetError();
        error = why.empty() ? std::string("no display driver to try") : why;
        return nullptr;
    }
    SDL_Window* sdlWindow = openSdlWindow(description, error);
    // A display that cannot open a GL window (one without GLX) still leaves the surfaceless context.
    if (sdlWindow == nullptr && use == VideoUse::Hidden) return keepSurfaceless(description);
    if (sdlWindow == nullptr) return nullptr;
    Window* window = keep(sdlWindow);
    window->hidden = use == VideoUse::Hidden;
    return window;
}

// The window is only hidden: a GL context made for it stays valid, and drawing after the close goes nowhere
// instead of failing.
void closeWindow(Window* window) {
    if (window == nullptr || !window->open) return;
    window->open = false;
    if (window->sdl != nullptr && live()) SDL_HideWindow(window->sdl);
}

GlContext* createContext(Window* window, std::string& error) {
    if (window == nullptr || lost) {
        error = "no window for a GL context";
        return nullptr;
    }
    auto made = std::make_unique<GlContext>();
    if (window->sdl == nullptr) {
        made->surfaceless = egl::createSurfacelessContext(error);
        if (made->surfaceless == nullptr) return nullptr;
        return made.release();
    }
    // SDL makes a new context current; that is undone.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    requestPixelFormat();
    const std::vector<int> before = sdl::processThreads();
    made->sdl = SDL_GL_CreateContext(window->sdl);
    sdl::noteRenderWorkers(sdl::threadsStartedSince(before));  // a driver may start its workers per context
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (made->sdl == nullptr) {
        error = std::string("cannot create a GL context: ") + SDL_GetError();
        // A hidden window's context may as well be surfaceless, where the display gives none.
        if (!window->hidden) return nullptr;
        std::string eglError;
        made->surfaceless = egl::createSurfacelessContext(eglError);
        if (made->surfaceless == nullptr) {
            error += "; " + eglError;
            return nullptr;
        }
    }
    return made.release();
}

void deleteContext(GlContext* context) {
    if (context == nullptr) return;
    if (currentContext() == context) makeCurrent(nullptr, nullptr);
    if (context->surfaceless != nullptr) egl::deleteSurfacelessContext(context->surfaceless);
    if (context->sdl != nullptr && live()) SDL_GL_DeleteContext(context->sdl);
    delete context;
}

bool makeCurrent(Window* window, GlContext* context) {
    if (lost) return false;
    if (context == nullptr) {
        if (currentContext() != nullptr && currentContext()->surfaceless != nullptr) egl::makeSurfacelessCurrent(nullptr);
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
        noteCurrent(nullptr, nullptr);
        return true;
    }
    if (window == nullptr) return false;
    if (context->surfaceless != nullptr) {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_GL_MakeCurrent(nullptr, nullptr);
        if (!egl::makeSurfacelessCurrent(context->surfaceless)) return false;
    } else {
        if (window->sdl == nullptr) return false;
        if (currentContext() != nullptr && currentContext()->surfaceless != nullptr) egl::makeSurfacelessCurrent(nullptr);
        if (SDL_GL_MakeCurrent(window->sdl, context->sdl) != 0) return false;
    }
    noteCurrent(window, context);
    return true;
}

void swap(Window* window) {
    if (window != nullptr && window->sdl != nullptr && live()) SDL_GL_SwapWindow(window->sdl);
}

bool setSwapInterval(int interval) { return live() && SDL_GL_SetSwapInterval(interval) == 0; }

Size drawableSize(const Window* window) {
    Size size;
    if (window != nullptr && window->sdl == nullptr) return window->surfacelessSize;
    if (window != nullptr && window->sdl != nullptr && live()) SDL_GL_GetDrawableSize(window->sdl, &size.width, &size.height);
    return size;
}

Point windowPosition(const Window* window) {
    Point at;
    if (window != nullptr && window->sdl != nullptr && live()) SDL_GetWindowPosition(window->sdl, &at.x, &at.y);
    return at;
}

void setTitle(Window* window, const std::string& title) {
    if (window != nullptr && window->sdl != nullptr && live()) SDL_SetWindowTitle(window->sdl, title.c_str());
}

void showCursor(bool show) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && live()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

Size screenSize() {
    SDL_DisplayMode desktop;
    if (lost || !ensureVideo(VideoUse::Screen) || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return {};
    return Size{desktop.w, desktop.h};
}

std::optional<bool> offersDisplayMode(const DisplayModeRequest& request) {
    if (lost || !ensureVideo(VideoUse::Screen)) return std::nullopt;
    return findMode(request).has_value();
}

bool displayReached() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
bool displayLost() { return lost; }

}  // namespace orvanth::platform::device

namespace orvanth::platform::sdl {

device::Window* windowFromSdlId(Uint32 id) {
    for (const auto& window : device::windows) {
        if (window->sdl != nullptr && SDL_GetWindowID(window->sdl) == id) return window.get();
    }
    return nullptr;
}

SDL_Window* anySdlWindow() {
    for (const auto& window : device::windows) {
        if (window->sdl != nullptr) return window->sdl;
    }
    return nullptr;
}

namespace {
volatile bool lostNotReported = false;
}

void noteDisplayLost() {
    if (!device::lost) lostNotReported = true;
    device::lost = true;
}

bool takeDisplayLost() {
    if (!lostNotReported) return false;
    lostNotReported = false;
    return true;
}

}  // namespace orvanth::platform::sdl
