/*
 * Ties one GL texture name to the life of an object and sends pixel rows to it. The upload
 * overloads differ only in the GL element type that goes with their pointer type; they all meet in
 * specify, which binds, records the size and hands the rows on. Construction, upload and
 * destruction each call the GL, so its context must be current for all three.
 */
#include "render/texture.h"

#include "render/gl_portability.h"

namespace orvanth {

Texture::Texture(GLenum target) : target_(target) { glGenTextures(1, &name_); }

Texture::~Texture() { glDeleteTextures(1, &name_); }

Texture2D::Texture2D() : Texture(GL_TEXTURE_2D) {}

void Texture2D::specify(GLint width, GLint height, GLenum format, GLenum elementType, const void* pixels) {
    // specifyImage is given no texture name, so this texture has to be the bound one first.
    bind();
    width_ = width;
    height_ = height;
    // The image library keeps the bytes of 24- and 32-bit pixels in blue-green-red order.
    specifyImage(width, height, format, elementType, pixels);
}

void Texture2D::upload(GLint width, GLint height, GLenum format, const std::uint8_t* pixels) {
    specify(width, height, format, GL_UNSIGNED_BYTE, pixels);
}
void Texture2D::upload(GLint width, GLint height, GLenum format, const std::int16_t* pixels) {
    specify(width, height, format, GL_SHORT, pixels);
}
void Texture2D::upload(GLint width, GLint height, GLenum format, const std::uint16_t* pixels) {
    specify(width, height, format, GL_UNSIGNED_SHORT, pixels);
}
void Texture2D::upload(GLint width, GLint height, GLenum format, const std::int32_t* pixels) {
    specify(width, height, format, GL_INT, pixels);
}
void Texture2D::upload(GLint width, GLint height, GLenum format, const std::uint32_t* pixels) {
    specify(width, height, format, GL_UNSIGNED_INT, pixels);
}
void Texture2D::upload(GLint width, GLint height, GLenum format, const float* pixels) {
    specify(width, height, format, GL_FLOAT, pixels);
}

}  // namespace orvanth
