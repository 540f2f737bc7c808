// The shader texts as WebGL2 gets them: every program of the demo, made ready for GLSL ES 3.00, is valid there
// (checked by the reference compiler, glslangValidator), and so the same text serves both GLs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>

#include "render/shader_dialect.h"
#include "shaders/shader_texts.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace orvanth::test {
namespace {

struct Validation {
    bool valid = false;
    std::string log;
};

// Compiles the text as GLSL ES 3.00 of the stage with the reference compiler.
Validation validateAsEs(GLenum stage, const std::string& text, const std::string& name) {
    const auto file = scratchFolder() / (name + (stage == GL_VERTEX_SHADER ? ".vert" : ".frag"));
    std::ofstream(file) << text;
    ChildProcess validator(ProcessOptions{"/usr/bin/glslangValidator", {file.string()}, {}, {}, true});
    const auto end = validator.waitForEnd(std::chrono::seconds(60));
    return {end && end->exited && end->exitCode == 0, validator.stdoutText() + validator.stderrText()};
}

struct ShaderCase {
    const char* name;
    GLenum stage;
    const char* const* text;
};

void PrintTo(const ShaderCase& shader, std::ostream* out) { *out << shader.name; }

class ShippedShaderAsEs : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(ShippedShaderAsEs, IsValidGlslEs300) {
    const ShaderCase& shader = GetParam();
    const std::string es = glslEsText(shader.stage, *shader.text);
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_EQ(es.find("#version", 1), std::string::npos) << "one version line, the first";
    const Validation result = validateAsEs(shader.stage, es, shader.name);
    EXPECT_TRUE(result.valid) << result.log;
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ShippedShaderAsEs,
    ::testing::Values(ShaderCase{"vertex_stage", GL_VERTEX_SHADER, &shaders::kVertexStage},
                      ShaderCase{"scene", GL_FRAGMENT_SHADER, &shaders::kSceneProgram},
                      ShaderCase{"horizontal_blur", GL_FRAGMENT_SHADER, &shaders::kHorizontalBlurProgram},
                      ShaderCase{"vertical_blur", GL_FRAGMENT_SHADER, &shaders::kVerticalBlurProgram},
                      ShaderCase{"composite", GL_FRAGMENT_SHADER, &shaders::kCompositeProgram}),
    [](const auto& instance) { return std::string(instance.param.name); });

// What desktop GLSL takes and ES refuses (an integer where a float is meant) is caught, so the check above means
// something; and the vertex stage no longer reads the legacy input.
TEST(ShaderDialect, EsRefusesWhatOnlyDesktopGlslTakes) {
    const char* desktopOnly = "#version 420\nout vec4 colour;\nvoid main() { float d = 0; colour = vec4(d); }\n";
    EXPECT_FALSE(validateAsEs(GL_FRAGMENT_SHADER, glslEsText(GL_FRAGMENT_SHADER, desktopOnly), "desktop_only").valid);
    EXPECT_EQ(glslEsText(GL_VERTEX_SHADER, shaders::kVertexStage).find("gl_Vertex"), std::string::npos);
}

}  // namespace
}  // namespace orvanth::test
