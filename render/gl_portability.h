#pragma once
// The GL calls of render/ that WebGL2 (OpenGL ES 3.0) lacks, one function each, with a path for the desktop GL and
// one for the web. Elsewhere render/ calls what both GLs have.
#include <string>

#include <epoxy/gl.h>

namespace orvanth {

// Draws the rectangle from (-1, -1) to (1, 1) at z 0: every pixel of the viewport once.
void drawViewportRectangle();

// Specifies level 0 of the bound 2D texture as an empty colour target of this internal format (GL_RGBA for the
// GL's own choice, which stores clamped 8-bit channels).
void specifyColourTarget(GLenum internalFormat, GLint width, GLint height);

// Specifies level 0 of the bound 2D texture from rows in the image library's order: 3- and 4-channel pixels in
// blue-green-red order. `format` (GL_RED, GL_RG, GL_RGB, GL_RGBA) is also the internal format.
void specifyImage(GLint width, GLint height, GLenum format, GLenum elementType, const void* pixels);

// The size of level 0 of the bound 2D texture; 0 x 0 where the GL cannot tell (WebGL2 has no such query).
void boundTextureSize(GLint& width, GLint& height);

// Reads level 0 of the bound 2D texture of this size as RGBA (GL_UNSIGNED_BYTE or GL_FLOAT elements).
void readBoundTexture(GLint width, GLint height, GLenum elementType, void* pixels);

// The shader text made ready for this GL: unchanged for the desktop GL, glslEsText's for WebGL2.
std::string shaderTextForThisGL(GLenum stage, const char* text);

}  // namespace orvanth
