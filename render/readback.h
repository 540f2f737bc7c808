#pragma once
// Reading pictures back from the GL into memory: the tests, and the capture tool, share this one path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

namespace orvanth {

// RGBA pixels, rows bottom row first as the GL stores them, four values per pixel.
template <typename T>
struct Pixels {
    GLint width = 0;
    GLint height = 0;
    std::vector<T> rgba;

    T at(int x, int y, int channel) const {
        return rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 +
                    static_cast<std::size_t>(channel)];
    }
};
using PixelsRGBA8 = Pixels<std::uint8_t>;
using PixelsFloat = Pixels<float>;

// The colour buffer of `framebuffer` (0: the window's back buffer), width x height from the lower left corner.
PixelsRGBA8 readFramebufferRGBA8(GLuint framebuffer, GLint width, GLint height);
PixelsFloat readFramebufferFloat(GLuint framebuffer, GLint width, GLint height);

// Level 0 of a 2-D texture, at its own size.
PixelsRGBA8 readTextureRGBA8(GLuint texture);
PixelsFloat readTextureFloat(GLuint texture);

}  // namespace orvanth
