/*
 * Makes a GL context current on the calling thread, first through a hidden SDL window and, when
 * that path fails, through surfaceless EGL. Both helpers store a handle in the OffscreenContext
 * once they own it, so the destructor can undo an attempt that stopped halfway. Whichever path
 * succeeds, the GL version is read and the GL requirement checked before the context is handed
 * out.
 */
#include "tools/common/offscreen_context.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "platform/video_drivers.h"
#include "render/gl_requirement.h"

namespace orvanth::tools {

OffscreenContext::~OffscreenContext() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    // Either handle being set shows that SDL's video subsystem was started and still has to be
    // closed.
    if (window != nullptr || context != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (eglDisplay != nullptr) {
        // A context that is still current is only marked for deletion by EGL, so it is released
        // from the thread first.
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglContext != nullptr) eglDestroyContext(eglDisplay, eglContext);
        eglTerminate(eglDisplay);
    }
}

namespace {

// A hidden window on the display SDL finds; its context is made current by SDL.
bool createWithWindow(OffscreenContext& result, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    // No version or profile request: the driver hands out its legacy context, as the demo asks for.
    SDL_GL_ResetAttributes();
    result.window = SDL_CreateWindow("orvanth offscreen", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (result.window == nullptr) {
        error = std::string("cannot create a hidden window for GL: ") + SDL_GetError();
        // With no window the destructor cannot tell that video was started, so this path closes it
        // itself.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    result.context = SDL_GL_CreateContext(result.window);
    if (result.context == nullptr) {
        error = std::string("cannot create a GL context: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Without a display: Mesa's surfaceless platform, a compatibility-profile context with no surface at all.
bool createSurfaceless(OffscreenContext& result, std::string& error) {
    if (!epoxy_has_egl()) {
        error = "no EGL library";
        return false;
    }
    EGLDisplay display = EGL_NO_DISPLAY;
    // Asking without a display queries the client extensions, which are known before any display
    // is opened.
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display == EGL_NO_DISPLAY) {
        error = "EGL has no surfaceless platform";
        return false;
    }
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        error = "EGL cannot be initialised on the surfaceless platform";
        return false;
    }
    // Stored only after initialisation succeeded, so the destructor terminates no display that was
    // never initialised.
    result.eglDisplay = display;
    // The first extension allows a current context without surfaces, the second a context without
    // a config. The API must be bound before eglCreateContext, since EGL otherwise creates OpenGL
    // ES contexts.
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") ||
        !epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") || eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        error = "EGL offers no surfaceless desktop GL context";
        return false;
    }
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    result.eglContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (result.eglContext == EGL_NO_CONTEXT) {
        result.eglContext = nullptr;
        error = "EGL cannot create a compatibility-profile GL context";
        return false;
    }
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, result.eglContext) != EGL_TRUE) {
        error = "EGL cannot make the GL context current";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error) {
    auto result = std::make_unique<OffscreenContext>();
    // Without a display to connect to, SDL's attempts only add noise: go straight to the surfaceless context.
    std::string windowError = "no display";
    // When no driver is chosen, createWithWindow is skipped and windowError keeps its initial
    // text.
    if (!platform::chooseVideoDrivers(platform::VideoUse::Hidden) || !createWithWindow(*result, windowError)) {
        // Replacing the object destroys what the window attempt left behind before EGL is tried.
        result = std::make_unique<OffscreenContext>();
        std::string eglError;
        if (!createSurfaceless(*result, eglError)) {
            error = "no GL context: " + windowError + "; " + eglError;
            return nullptr;
        }
    }
    // Both calls query the current context, so they come after either path has made one current.
    result->glVersion = epoxy_gl_version();
    error = missingGLRequirement();
    return error.empty() ? std::move(result) : nullptr;
}

}  // namespace orvanth::tools
