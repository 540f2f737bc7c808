#pragma once
// The shader texts for WebGL2. They are written so that after their version line they are also valid GLSL ES
// 3.00; what differs is said here once: the version line, the default precisions, and the vertex stage's legacy
// vertex input, which WebGL2 gives as an attribute (at location 0, where the rectangle's corners are fed).
#include <string>

#include <epoxy/gl.h>

namespace orvanth {

// The text with its version line replaced by GLSL ES 3.00's and high precision for floats and integers; for the
// vertex stage (GL_VERTEX_SHADER) also gl_Vertex read from the attribute and `varying` outputs as `out`.
std::string glslEsText(GLenum stage, const char* text);

}  // namespace orvanth
