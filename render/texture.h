#pragma once
// GL texture objects. A Texture owns one GL texture name from construction to destruction.
#include <cstdint>

#include <epoxy/gl.h>

namespace orvanth {

class Texture {
public:
    explicit Texture(GLenum target);
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    GLuint name() const { return name_; }
    GLenum target() const { return target_; }
    void bind() const { glBindTexture(target_, name_); }

private:
    GLuint name_ = 0;
    GLenum target_;
};

class Texture2D : public Texture {
public:
    Texture2D();

    // Binds, records the size and specifies level 0 from rows given bottom row first. `format` is also the
    // internal format; GL_RGBA and GL_RGB pixels are read in blue-green-red order (GL_BGRA, GL_BGR).
    void upload(GLint width, GLint height, GLenum format, const std::uint8_t* pixels);
    void upload(GLint width, GLint height, GLenum format, const std::int16_t* pixels);
    void upload(GLint width, GLint height, GLenum format, const std::uint16_t* pixels);
    void upload(GLint width, GLint height, GLenum format, const std::int32_t* pixels);
    void upload(GLint width, GLint height, GLenum format, const std::uint32_t* pixels);
    void upload(GLint width, GLint height, GLenum format, const float* pixels);

    GLint width() const { return width_; }  // of the image last uploaded; 0 until then
    GLint height() const { return height_; }

private:
    void specify(GLint width, GLint height, GLenum format, GLenum elementType, const void* pixels);

    GLint width_ = 0;
    GLint height_ = 0;
};

}  // namespace orvanth
