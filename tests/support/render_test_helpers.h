#pragma once
// Shared by the render, pipeline and bloom GL tests: the vertex stage, program checks, small float textures and
// drawing one program with chosen inputs into a chosen target.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "render/render_pass.h"
#include "shaders/shader_texts.h"

namespace orvanth::test {

// The shared vertex stage, compiled once per test process.
inline GLuint sharedVertexStage() {
    static const GLuint stage = compileVertexStage(shaders::kVertexStage).name;
    return stage;
}

// The program linked, each attached shader compiled, and no log says anything.
inline void expectCleanProgram(GLuint program, const char* what) {
    SCOPED_TRACE(what);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(programInfoLog(program), "");
    std::array<GLuint, 4> shaders{};
    GLsizei count = 0;
    glGetAttachedShaders(program, static_cast<GLsizei>(shaders.size()), &count, shaders.data());
    EXPECT_EQ(count, 2) << "the vertex stage and one fragment program";
    for (GLsizei i = 0; i < count; ++i) {
        GLint compiled = GL_FALSE;
        glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE);
        EXPECT_EQ(shaderInfoLog(shaders[i]), "");
    }
}

// Linear filtering in both directions and repeat wrapping on S and T.
inline void expectLinearRepeatSampling(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    for (GLenum parameter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T}) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
        const bool filter = parameter == GL_TEXTURE_MIN_FILTER || parameter == GL_TEXTURE_MAG_FILTER;
        EXPECT_EQ(value, filter ? GL_LINEAR : GL_REPEAT) << "parameter 0x" << std::hex << parameter;
    }
}

// A GL_RGBA32F texture with linear filtering and the default repeat wrapping, like the pass textures but able to
// hold any value; rows bottom row first, four floats a texel.
struct FloatTexture {
    GLuint name = 0;
    FloatTexture(GLint width, GLint height, const std::vector<float>& rgba) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ~FloatTexture() { glDeleteTextures(1, &name); }
    FloatTexture(const FloatTexture&) = delete;
    FloatTexture& operator=(const FloatTexture&) = delete;
};

// Draws one pass's program over a width x height target with unit 0 and unit 1 given, and the standard uniforms
// as a frame uploads them.
inline void drawProgram(const RenderPass& pass, GLuint target, GLint width, GLint height, GLuint unit0,
                        GLuint unit1 = 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(pass.program);
    const std::array<GLfloat, 2> size{static_cast<GLfloat>(width), static_cast<GLfloat>(height)};
    const std::array<GLint, 2> units{0, 1};
    glUniform2fv(pass.uniformLocations[kOutputInfoSlot], 1, size.data());
    glUniform1iv(pass.uniformLocations[kInputsSlot], 2, units.data());
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, unit1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, unit0);
    glRecti(-1, -1, 1, 1);
}

}  // namespace orvanth::test
