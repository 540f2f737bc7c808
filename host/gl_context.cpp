#include "host/gl_context.h"

#include <epoxy/gl.h>

namespace orvanth::host {

HDC createGLContext(HWND window) {
    PIXELFORMATDESCRIPTOR request{};
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cDepthBits = 32;
    HDC dc = GetDC(window);
    const int format = ChoosePixelFormat(dc, &request);
    SetPixelFormat(dc, format, &request);
    wglMakeCurrent(dc, wglCreateContext(dc));
    return dc;
}

std::string missingGLRequirement() {
    if (wglGetCurrentContext() == nullptr) return "no GL context: the window's GL context could not be created";
    const int version = epoxy_gl_version();
    bool legacyVertexPath = true;  // before 3.2 there are no profiles: every context has it
    if (version >= 32) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        legacyVertexPath = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    }
    if (version >= 42 && legacyVertexPath) return {};
    return "no suitable GL: GL 4.2 or later with the legacy vertex path is needed, found GL " +
           std::to_string(version / 10) + "." + std::to_string(version % 10) +
           (legacyVertexPath ? "" : " (core profile)");
}

}  // namespace orvanth::host
