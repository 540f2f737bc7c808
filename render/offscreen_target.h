#pragma once
#include <epoxy/gl.h>

namespace orvanth {

// An offscreen colour target: a framebuffer with one texture of the given sized format (GL_RGBA8 for pictures,
// GL_RGBA32F to see values outside 0..1). Owns both; move-only.
struct OffscreenTarget {
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLint width = 0;
    GLint height = 0;

    OffscreenTarget() = default;
    OffscreenTarget(GLint w, GLint h, GLenum internalFormat = GL_RGBA8);
    OffscreenTarget(OffscreenTarget&& other) noexcept;
    OffscreenTarget& operator=(OffscreenTarget&& other) noexcept;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    ~OffscreenTarget();
};

}  // namespace orvanth
