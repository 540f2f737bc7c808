/*
 * Owns a colour texture together with the framebuffer that draws into it, from construction
 * through moves to destruction. Name 0 means nothing is held, so an object emptied by move
 * construction is destroyed without a GL call.
 */
#include "render/offscreen_target.h"

#include <utility>

#include "render/gl_portability.h"

namespace orvanth {

OffscreenTarget::OffscreenTarget(GLint w, GLint h, GLenum internalFormat) : width(w), height(h) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    specifyColourTarget(internalFormat, w, h);
    // No mipmaps are made, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

OffscreenTarget::OffscreenTarget(OffscreenTarget&& other) noexcept
    : framebuffer(std::exchange(other.framebuffer, 0)),
      texture(std::exchange(other.texture, 0)),
      width(other.width),
      height(other.height) {}

OffscreenTarget& OffscreenTarget::operator=(OffscreenTarget&& other) noexcept {
    // Swapping hands this object's old names to `other`, whose destructor later deletes them.
    std::swap(framebuffer, other.framebuffer);
    std::swap(texture, other.texture);
    std::swap(width, other.width);
    std::swap(height, other.height);
    return *this;
}

OffscreenTarget::~OffscreenTarget() {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
}

}  // namespace orvanth
