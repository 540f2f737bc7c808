// The host's GL context on the demo's window: what it offers, and the one-line account of what is missing.
#include <epoxy/gl.h>

#include "tests/support/demo_window_fixture.h"

namespace orvanth::test {
namespace {

TEST(HostGLContext, DemoWindowGetsADoubleBufferedLegacyContextOf42OrLater) {
    HWND window = host::createDemoWindow(GetModuleHandleA(nullptr));
    ASSERT_NE(window, nullptr);
    host::createGLContext(window);
    ASSERT_NE(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(host::missingGLRequirement(), "");
    EXPECT_GE(epoxy_gl_version(), 42);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_EQ(doubleBuffered, GL_TRUE);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 24);
    DestroyWindow(window);
}

TEST(HostGLContext, NoCurrentContextIsReportedAsMissing) {
    wglMakeCurrent(nullptr, nullptr);
    EXPECT_EQ(host::missingGLRequirement(), "no GL context: the window's GL context could not be created");
}

}  // namespace
}  // namespace orvanth::test
