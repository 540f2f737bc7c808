#include "tools/common/offscreen_context.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace orvanth::tools {

OffscreenContext::~OffscreenContext() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

static bool hasLegacyVertexPath() {
    if (epoxy_gl_version() < 32) return true;
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
}

std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display for an offscreen GL context: ") + SDL_GetError();
        return nullptr;
    }
    auto result = std::make_unique<OffscreenContext>();
    // No version or profile request: the driver hands out its legacy context, as the demo asks for.
    SDL_GL_ResetAttributes();
    result->window = SDL_CreateWindow("orvanth offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (result->window == nullptr) {
        error = std::string("cannot create a hidden window for GL: ") + SDL_GetError();
        return nullptr;
    }
    result->context = SDL_GL_CreateContext(result->window);
    if (result->context == nullptr) {
        error = std::string("cannot create a GL context: ") + SDL_GetError();
        return nullptr;
    }
    result->glVersion = epoxy_gl_version();
    if (result->glVersion < 42 || !hasLegacyVertexPath()) {
        error = "GL 4.2 or later with the legacy vertex path is needed; found GL " +
                std::to_string(result->glVersion / 10) + "." + std::to_string(result->glVersion % 10) +
                (hasLegacyVertexPath() ? "" : " (core profile)");
        return nullptr;
    }
    return result;
}

}  // namespace orvanth::tools
