#pragma once
// A render pass: one GL program with the offscreen target it can draw into and the table of its uniform locations.
// Building one prints nothing: the reports of failed compiles and links are handed back for the caller to show.
#include <array>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "animation/uniform_locations.h"
#include "shaders/shader_texts.h"

namespace orvanth {

// The pass order; the fragment programs follow it too, one pass for each.
inline constexpr int kScenePass = 0;
inline constexpr int kHorizontalBlurPass = 1;
inline constexpr int kVerticalBlurPass = 2;
inline constexpr int kCompositePass = 3;
inline constexpr int kPassCount = static_cast<int>(std::tuple_size_v<decltype(shaders::fragmentProgramsInPassOrder())>);
static_assert(kCompositePass == kPassCount - 1, "the composite pass is the last");

// What each pass's program is called in messages, in pass order.
inline constexpr std::array<const char*, kPassCount> kPassLabels{"scene program", "horizontal blur program",
                                                                 "vertical blur program", "composite program"};

struct RenderPass {
    GLuint program = 0;        // the shared vertex stage linked with this pass's fragment program
    GLuint framebuffer = 0;    // colour attachment 0 is colourTexture
    GLuint colourTexture = 0;  // unsized RGBA of the output size: each channel is stored clamped to 0..1
    UniformLocations uniformLocations{};
    std::vector<std::string> buildReports;  // the failed compile and link, as failureReport words them
};

using RenderPasses = std::array<RenderPass, kPassCount>;

// The information logs of a shader and a program, without trailing line ends ("" when there is none).
std::string shaderInfoLog(GLuint shader);
std::string programInfoLog(GLuint program);

// One compile or link: the GL's shader or program name, whether it succeeded and the GL's log. Nothing is printed,
// so a tool can show the log its own way.
struct ShaderBuild {
    GLuint name = 0;
    bool ok = false;
    std::string log;
};

// Compiles `text` as a shader of `stage` (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER).
ShaderBuild compileStage(GLenum stage, const char* text);

// Links `vertexStage` and `fragment` into a new program.
ShaderBuild linkProgram(GLuint vertexStage, GLuint fragment);

// The 24 uniform slots of a linked program: the standard uniforms, then the parameters in track order.
UniformLocations lookUpUniformLocations(GLuint program);

// Makes the pass's framebuffer, whose colour attachment is a width x height texture with linear filtering and
// repeat wrapping, and leaves both bound. The program is not touched, so a tool can change the size alone.
void createPassTarget(RenderPass& pass, GLint width, GLint height);

// Deletes the pass's framebuffer and colour texture; the program stays.
void deletePassTarget(RenderPass& pass);

// "LABEL compile failed:\nLOG" (or "link"), as a failed build is reported; "(no log)" stands for an empty log.
std::string failureReport(const char* what, const char* label, const std::string& log);

// Compiles the shared vertex stage once. A failed compile still gives its name; `build.log` is then reported as
// failureReport does, ready to show.
ShaderBuild compileVertexStage(const char* text);

// Builds one pass: compiles `fragmentText`, links it after `vertexStage`, looks up the 24 uniform slots, and makes
// a framebuffer whose colour attachment is a width x height texture with linear filtering and repeat wrapping.
// A failed compile or link goes into `buildReports` (naming `label`) and the pass is built regardless.
// Leaves the new framebuffer and colour texture bound.
RenderPass createRenderPass(const char* fragmentText, GLuint vertexStage, GLint width, GLint height,
                            const char* label = "fragment program");

// The four passes in pass order, from the fragment texts in the same order.
RenderPasses createRenderPasses(const std::array<const char*, kPassCount>& fragmentTexts, GLuint vertexStage,
                                GLint width, GLint height);

}  // namespace orvanth
