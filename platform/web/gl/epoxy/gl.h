#pragma once
// The GL binding of the web backend, in the place of libepoxy: the code that includes <epoxy/gl.h> elsewhere gets
// WebGL2's entry points (OpenGL ES 3.0) here, plus the few names of desktop GL it asks about.
#include <GLES3/gl3.h>

// The profile query: WebGL2 has no profiles. The vertex path the demo's programs use is given to them when their
// texts are made ready for this GL (render/shader_dialect.h), so a context here counts as having it.
#define GL_CONTEXT_PROFILE_MASK 0x9126
#define GL_CONTEXT_COMPATIBILITY_PROFILE_BIT 0x00000002

namespace orvanth::platform::web {

// 42 when the current context is a WebGL2 context with what the demo needs (textures as wide as the greetings
// strip, which any GL 4.2 takes), 30 for a WebGL2 context without it, 0 without a context.
int glVersionOfCurrentContext();

inline void getIntegerv(GLenum name, GLint* value) {
    if (name == GL_CONTEXT_PROFILE_MASK) {
        *value = GL_CONTEXT_COMPATIBILITY_PROFILE_BIT;
        return;
    }
    glGetIntegerv(name, value);
}

}  // namespace orvanth::platform::web

inline int epoxy_gl_version() { return orvanth::platform::web::glVersionOfCurrentContext(); }
#define glGetIntegerv orvanth::platform::web::getIntegerv
