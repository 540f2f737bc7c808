/*
 * Copies the pixels of a framebuffer or a texture into a vector with four values per pixel. Both
 * paths save the binding and pack alignment they change and put them back after the read. They
 * differ in where the size comes from: the caller gives it for a framebuffer, while a texture is
 * asked for its own.
 */
#include "render/readback.h"

#include "render/gl_portability.h"

namespace orvanth {

namespace {

template <typename T>
GLenum elementType() {
    // Size alone decides, so T has to be an unsigned byte or a float; a two-byte T would be read
    // as floats and overrun its vector.
    return sizeof(T) == 1 ? GL_UNSIGNED_BYTE : GL_FLOAT;
}

template <typename T>
Pixels<T> readFramebuffer(GLuint framebuffer, GLint width, GLint height) {
    Pixels<T> pixels{width, height, std::vector<T>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
    GLint previousRead = 0;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // Rows must be packed without gaps, as Pixels::at computes its index. An alignment of 8 left
    // by the caller would pad a 3-pixel byte row from 12 to 16 bytes and write past the vector's
    // end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, elementType<T>(), pixels.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return pixels;
}

template <typename T>
Pixels<T> readTexture(GLuint texture) {
    GLint previousTexture = 0;
    GLint previousAlignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindTexture(GL_TEXTURE_2D, texture);
    Pixels<T> pixels;
    // Takes no texture name, so the bind has to come first.
    boundTextureSize(pixels.width, pixels.height);
    pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.rgba.empty()) readBoundTexture(pixels.width, pixels.height, elementType<T>(), pixels.rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previousTexture));
    return pixels;
}

}  // namespace

PixelsRGBA8 readFramebufferRGBA8(GLuint framebuffer, GLint width, GLint height) {
    return readFramebuffer<std::uint8_t>(framebuffer, width, height);
}
PixelsFloat readFramebufferFloat(GLuint framebuffer, GLint width, GLint height) {
    return readFramebuffer<float>(framebuffer, width, height);
}
PixelsRGBA8 readTextureRGBA8(GLuint texture) { return readTexture<std::uint8_t>(texture); }
PixelsFloat readTextureFloat(GLuint texture) { return readTexture<float>(texture); }

}  // namespace orvanth
