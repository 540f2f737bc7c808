#pragma once
// An offscreen GL context for the tools and the GL tests, made current on the calling thread: a hidden SDL window
// with its legacy (compatibility) context where there is a display, else a surfaceless EGL context with the
// compatibility profile. Rendering goes to framebuffer objects, never to a window.
#include <memory>
#include <string>

struct SDL_Window;

namespace orvanth::tools {

struct OffscreenContext {
    SDL_Window* window = nullptr;  // the SDL path
    void* context = nullptr;       // SDL_GLContext
    void* eglDisplay = nullptr;    // the EGL path
    void* eglContext = nullptr;
    int glVersion = 0;  // major * 10 + minor

    OffscreenContext() = default;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;
    ~OffscreenContext();
};

// Needs GL 4.2 or later with the legacy vertex path. On failure returns null and sets `error` to one line that
// says what is missing (and the GL version found, where there was one).
std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error);

}  // namespace orvanth::tools
