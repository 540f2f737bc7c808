#pragma once
// An offscreen GL context for the tools and the GL tests: a hidden SDL window whose legacy (compatibility)
// context is made current on the calling thread. Rendering goes to framebuffer objects, never to the window.
#include <memory>
#include <string>

struct SDL_Window;

namespace orvanth::tools {

struct OffscreenContext {
    SDL_Window* window = nullptr;
    void* context = nullptr;  // SDL_GLContext
    int glVersion = 0;        // major * 10 + minor

    OffscreenContext() = default;
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;
    ~OffscreenContext();
};

// Needs GL 4.2 or later with the legacy vertex path. On failure returns null and sets `error` to one line that
// says what is missing (and the GL version found, where there was one).
std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error);

}  // namespace orvanth::tools
