/*
 * Compiles one of two implementations of the same functions: desktop GL calls, or OpenGL ES
 * replacements when __EMSCRIPTEN__ is defined. Where the desktop driver converts element types and
 * channel order itself, the ES half rewrites the pixels on the CPU before upload, and it reads
 * textures back through a temporary framebuffer. The texture functions act on the 2D texture bound
 * to the active unit, so the caller binds first.
 */
#include "render/gl_portability.h"

#include "render/shader_dialect.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace orvanth {

#ifndef __EMSCRIPTEN__

void drawViewportRectangle() { glRecti(-1, -1, 1, 1); }

void specifyColourTarget(GLenum internalFormat, GLint width, GLint height) {
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
}

void specifyImage(GLint width, GLint height, GLenum format, GLenum elementType, const void* pixels) {
    // Only the external order is swapped, so the driver itself turns blue-green-red rows into
    // red-green-blue; one- and two-channel formats pass unchanged.
    const GLenum external = format == GL_RGBA ? GL_BGRA : format == GL_RGB ? GL_BGR : format;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, external, elementType, pixels);
}

void boundTextureSize(GLint& width, GLint& height) {
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
}

void readBoundTexture(GLint, GLint, GLenum elementType, void* pixels) {
    // The size arguments go unused here: the whole of level 0 is written, so the buffer must hold
    // the texture's real size.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, elementType, pixels);
}

std::string shaderTextForThisGL(GLenum, const char* text) { return text; }

#else

namespace {

// The rectangle as a fan of two triangles from one buffer at attribute 0; z and w take their defaults, 0 and 1.
GLuint rectangleVertexArray() {
    // Built on first use and kept for later draws. The vertex array remembers the buffer and the
    // attribute layout, so binding it is all a draw needs.
    static GLuint vertexArray = 0;
    if (vertexArray == 0) {
        static constexpr GLfloat corners[] = {-1, -1, 1, -1, 1, 1, -1, 1};
        GLuint buffer = 0;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    return vertexArray;
}

unsigned channelsOf(GLenum format) {
    switch (format) {
        case GL_RED: return 1;
        case GL_RG: return 2;
        case GL_RGB: return 3;
        default: return 4;
    }
}

// Rows in the image library's order turned into red-green-blue order; integer elements other than bytes become
// floats of the same normalised value, as the desktop GL reads them.
template <typename Element, typename Out>
std::vector<Out> inReadingOrder(const void* pixels, std::size_t count, unsigned channels) {
    const auto* in = static_cast<const Element*>(pixels);
    std::vector<Out> out(count * channels);
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned c = 0; c < channels; ++c) {
            // Swaps the first and third channels and keeps the rest: with four channels, outputs
            // 0, 1, 2, 3 read inputs 2, 1, 0, 3. With one or two channels nothing moves.
            const unsigned from = channels >= 3 && c < 3 ? 2 - c : c;
            const Element value = in[i * channels + from];
            if constexpr (std::is_same_v<Out, Element>) {
                out[i * channels + c] = value;
            } else {
                // Dividing by the type's maximum gives the normalised value: an unsigned 16-bit
                // 65535 becomes 1.0 and 13107 becomes 0.2.
                out[i * channels + c] = static_cast<Out>(value) / static_cast<Out>(std::numeric_limits<Element>::max());
            }
        }
    }
    return out;
}

template <typename Element>
std::vector<float> asFloats(const void* pixels, std::size_t count, unsigned channels) {
    if constexpr (std::is_same_v<Element, float>) return inReadingOrder<float, float>(pixels, count, channels);
    else return inReadingOrder<Element, float>(pixels, count, channels);
}

}  // namespace

void drawViewportRectangle() {
    glBindVertexArray(rectangleVertexArray());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

// ES pairs each sized format with its element type; the unsized RGBA of the passes is 8 bits a channel.
void specifyColourTarget(GLenum internalFormat, GLint width, GLint height) {
    // ES checks the element type against the sized format even when no pixels are given, so the
    // two float formats must not be paired with bytes.
    const bool floats = internalFormat == GL_RGBA32F || internalFormat == GL_RGBA16F;
    const GLenum sized = internalFormat == GL_RGBA ? GL_RGBA8 : internalFormat;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(sized), width, height, 0, GL_RGBA,
                 floats ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
}

void specifyImage(GLint width, GLint height, GLenum format, GLenum elementType, const void* pixels) {
    static constexpr GLenum byteFormats[] = {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8};
    static constexpr GLenum floatFormats[] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
    const unsigned channels = channelsOf(format);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    // The converted rows are packed without padding. With an alignment of 4, an RGB byte image 3
    // pixels wide would have its 9-byte rows read as 12, running past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (elementType == GL_UNSIGNED_BYTE) {
        std::vector<std::uint8_t> rows;
        if (pixels != nullptr) rows = inReadingOrder<std::uint8_t, std::uint8_t>(pixels, count, channels);
        // Channel counts run from 1 to 4 and the tables from 0, so GL_RGB, with 3 channels, picks
        // GL_RGB8. Null pixels still allocate the storage.
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(byteFormats[channels - 1]), width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels != nullptr ? rows.data() : nullptr);
    } else {
        std::vector<float> rows;
        if (pixels != nullptr) {
            switch (elementType) {
                case GL_SHORT: rows = asFloats<std::int16_t>(pixels, count, channels); break;
                case GL_UNSIGNED_SHORT: rows = asFloats<std::uint16_t>(pixels, count, channels); break;
                case GL_INT: rows = asFloats<std::int32_t>(pixels, count, channels); break;
                case GL_UNSIGNED_INT: rows = asFloats<std::uint32_t>(pixels, count, channels); break;
                // A type not listed above is read as 32-bit floats, which are reordered but not
                // scaled.
                default: rows = asFloats<float>(pixels, count, channels); break;
            }
        }
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(floatFormats[channels - 1]), width, height, 0, format,
                     GL_FLOAT, pixels != nullptr ? rows.data() : nullptr);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}

void boundTextureSize(GLint& width, GLint& height) {
    width = 0;
    height = 0;
}

void readBoundTexture(GLint width, GLint height, GLenum elementType, void* pixels) {
    // ES has no call that reads a texture directly, so the texture is attached to a temporary
    // framebuffer; the earlier read binding is saved to be put back.
    GLint bound = 0;
    GLint previousRead = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(bound), 0);
    glReadPixels(0, 0, width, height, GL_RGBA, elementType, pixels);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    // Deleting the framebuffer only detaches the texture, which itself stays alive.
    glDeleteFramebuffers(1, &framebuffer);
}

std::string shaderTextForThisGL(GLenum stage, const char* text) { return glslEsText(stage, text); }

#endif

}  // namespace orvanth
