#include "platform/egl/surfaceless.h"

#include <dlfcn.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace orvanth::platform::egl {
namespace {

// libEGL is opened when a surfaceless context is first wanted, as SDL opens its video libraries: what links the
// device layer links no GL library, and a machine without EGL still runs everything that has a display.
struct Egl {
    decltype(&::eglGetProcAddress) getProcAddress = nullptr;
    decltype(&::eglQueryString) queryString = nullptr;
    decltype(&::eglInitialize) initialize = nullptr;
    decltype(&::eglBindAPI) bindApi = nullptr;
    decltype(&::eglCreateContext) createContext = nullptr;
    decltype(&::eglMakeCurrent) makeCurrent = nullptr;
    decltype(&::eglDestroyContext) destroyContext = nullptr;
    decltype(&::eglGetCurrentContext) getCurrentContext = nullptr;
};

template <typename Function>
bool load(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const Egl* egl() {
    static const Egl* loaded = [] () -> const Egl* {
        void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static Egl functions;
        const bool all = load(library, "eglGetProcAddress", functions.getProcAddress) &&
                         load(library, "eglQueryString", functions.queryString) &&
                         load(library, "eglInitialize", functions.initialize) &&
                         load(library, "eglBindAPI", functions.bindApi) &&
                         load(library, "eglCreateContext", functions.createContext) &&
                         load(library, "eglMakeCurrent", functions.makeCurrent) &&
                         load(library, "eglDestroyContext", functions.destroyContext) &&
                         load(library, "eglGetCurrentContext", functions.getCurrentContext);
        return all ? &functions : nullptr;
    }();
    return loaded;
}

bool hasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// The one surfaceless display of the process, initialised on first use and kept until the process ends.
EGLDisplay surfacelessDisplay(std::string& error) {
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    if (display != EGL_NO_DISPLAY || !failure.empty()) {
        error = failure;
        return display;
    }
    const Egl* functions = egl();
    if (functions == nullptr) {
        failure = "no EGL library";
        error = failure;
        return display;
    }
    const char* clientExtensions = functions->queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(functions->getProcAddress("eglGetPlatformDisplayEXT"));
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") || getPlatformDisplay == nullptr) {
        failure = "EGL has no surfaceless platform";
    } else if (EGLDisplay found = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
               found == EGL_NO_DISPLAY || functions->initialize(found, nullptr, nullptr) != EGL_TRUE) {
        failure = "EGL cannot be initialised on the surfaceless platform";
    } else {
        const char* extensions = functions->queryString(found, EGL_EXTENSIONS);
        if (!hasExtension(extensions, "EGL_KHR_surfaceless_context") ||
            !hasExtension(extensions, "EGL_KHR_no_config_context") || functions->bindApi(EGL_OPENGL_API) != EGL_TRUE) {
            failure = "EGL offers no surfaceless desktop GL context";
        } else {
            display = found;
        }
    }
    error = failure;
    return display;
}

}  // namespace

void* createSurfacelessContext(std::string& error) {
    const EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    const EGLContext context = egl()->createContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        error = "EGL cannot create a compatibility-profile GL context";
        return nullptr;
    }
    return context;
}

bool makeSurfacelessCurrent(void* context) {
    std::string error;
    const EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY) return context == nullptr;
    const EGLContext wanted = context != nullptr ? static_cast<EGLContext>(context) : EGL_NO_CONTEXT;
    return egl()->makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, wanted) == EGL_TRUE;
}

void deleteSurfacelessContext(void* context) {
    std::string error;
    const EGLDisplay display = surfacelessDisplay(error);
    if (display == EGL_NO_DISPLAY || context == nullptr) return;
    if (egl()->getCurrentContext() == context) egl()->makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    egl()->destroyContext(display, static_cast<EGLContext>(context));
}

}  // namespace orvanth::platform::egl
