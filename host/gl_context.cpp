/*
 * Gives the window a current GL context, then tests it; a failed creation step shows up only in
 * that later test.
 */
#include "host/gl_context.h"

#include <epoxy/gl.h>

#include "render/gl_requirement.h"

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
    // The format has to be set before wglCreateContext, which makes a context for the format the
    // device context has.
    SetPixelFormat(dc, format, &request);
    wglMakeCurrent(dc, wglCreateContext(dc));
    return dc;
}

std::string missingGLRequirement() {
    if (wglGetCurrentContext() == nullptr) return "no GL context: the window's GL context could not be created";
    // The qualifier picks the check in the outer namespace; unqualified, this would call itself.
    return orvanth::missingGLRequirement();
}

}  // namespace orvanth::host
