/*
 * Compiles fragment texts into GL programs, draws them over small float framebuffers and reads the
 * pixels back, so that a test can check shader results as numbers. A probe wraps its body in a
 * main, packs the cases into an input texture and draws one pixel per case through
 * drawToFloatTarget; expectResults compares those pixels with a table. The steps share the state
 * of the current GL context: program in use, active texture unit and framebuffer binding. A
 * uniform goes to the program in use, so glUseProgram comes before each set.
 */
#include "tests/support/shader_probe.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "shaders/shader_texts.h"

namespace orvanth::test {

namespace {

// The info log of a shader or a program, through the matching pair of GL getters.
template <typename GetParameter, typename GetLog>
std::string infoLog(GLuint object, GetParameter getParameter, GetLog getLog) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating null in the length and reports 0 when there is no log, so the
    // buffer gets at least one char. Cutting at the first null then gives an empty string in both
    // cases.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, text.data());
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return text;
}

std::string numbered(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out << n << ": " << line << '\n';
    return out.str();
}

// Returns the shader even when it fails to compile, so the caller has an object to attach and
// delete either way. `ok` is overwritten, while `log` is appended to.
GLuint compile(GLenum stage, const char* text, bool& ok, std::string& log) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    ok = status == GL_TRUE;
    log += infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    return shader;
}

// The program must already be in use. A name the shader does not use has location -1, which GL
// ignores silently, so one list can serve shaders that read different uniforms.
void applyUniform(GLuint program, const UniformValue& uniform) {
    GLint location = glGetUniformLocation(program, uniform.name.c_str());
    const float* v = uniform.values.data();
    switch (uniform.values.size()) {
    case 1: glUniform1fv(location, 1, v); break;
    case 2: glUniform2fv(location, 1, v); break;
    case 3: glUniform3fv(location, 1, v); break;
    case 4: glUniform4fv(location, 1, v); break;
    default: ADD_FAILURE() << "uniform " << uniform.name << " needs 1 to 4 values"; break;
    }
}

// A colour target of RGBA floats with its framebuffer, bound while it lives.
struct FloatTarget {
    GLuint texture = 0;
    GLuint framebuffer = 0;
    GLint previousFramebuffer = 0;

    FloatTarget(int width, int height) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        glActiveTexture(GL_TEXTURE0);  // leaves the other units' inputs bound
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Null data only reserves storage; the texels are undefined until drawToFloatTarget clears
        // them. The float format keeps results below 0 or above 1 as they are.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
    ~FloatTarget() {
        // Without this the context would be left on framebuffer 0, which GL binds when the bound
        // one is deleted.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    FloatTarget(const FloatTarget&) = delete;
    FloatTarget& operator=(const FloatTarget&) = delete;
};

// Units 0 and 1 belong to sTD2DInputs in drawToFloatTarget, so the probe's inputs stay clear of
// them.
constexpr int kProbeInputUnit = 2;
constexpr int kMaxProbeWidth = 256;

// The scene texts come first because GLSL wants declarations before their use in main. Pixel (3,
// 1) of a two-row probe reads a at texel (3, 1) and b at (3, 3). The body sits in a block of its
// own, so it may redeclare main's names, and a component of `result` it leaves alone reads back as
// 0.
std::string probeText(const std::string& body) {
    std::string text = shaders::kSceneInterface;
    text += shaders::kSceneToolkit;
    text += shaders::kSceneMap;
    text += R"(
uniform sampler2D probeInputs;
uniform float probeRows;
void main()
{
    ivec2 texel = ivec2(gl_FragCoord.xy);
    vec4 a = texelFetch(probeInputs, texel, 0);
    vec4 b = texelFetch(probeInputs, texel + ivec2(0, int(probeRows)), 0);
    vec4 result = vec4(0.0);
    prepareSceneFrame();
    {
)";
    text += body;
    text += R"(
    }
    fragColor = result;
}
)";
    return text;
}

}  // namespace

Program::Program(const std::string& fragmentText) {
    bool vertexOk = false;
    std::string vertexLog;
    vertex_ = compile(GL_VERTEX_SHADER, shaders::kVertexStage, vertexOk, vertexLog);
    fragment_ = compile(GL_FRAGMENT_SHADER, fragmentText.c_str(), compiled_, log_);
    // A failed stage does not stop the constructor: linking still runs, so log_ gathers the
    // messages of both stages and of the link.
    compiled_ = compiled_ && vertexOk;
    log_ += vertexLog;
    id_ = glCreateProgram();
    glAttachShader(id_, vertex_);
    glAttachShader(id_, fragment_);
    glLinkProgram(id_);
    GLint status = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &status);
    linked_ = status == GL_TRUE;
    log_ += infoLog(id_, glGetProgramiv, glGetProgramInfoLog);
    if (!compiled_ || !linked_) log_ += "\n" + numbered(fragmentText);
}

Program::~Program() {
    // Deleting the program detaches its shaders, so the two deletes after it take effect at once.
    // A program in use would only be marked for deletion; drawToFloatTarget therefore ends with
    // glUseProgram(0).
    glDeleteProgram(id_);
    glDeleteShader(fragment_);
    glDeleteShader(vertex_);
}

// `texels` must hold at least width * height entries, since GL reads that many from the pointer
// unchecked. The texture stays bound to whichever unit was active.
RepeatingFloatTexture::RepeatingFloatTexture(int width, int height, const std::vector<Vec4>& texels) {
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

RepeatingFloatTexture::~RepeatingFloatTexture() { glDeleteTextures(1, &id_); }

std::vector<Vec4> drawToFloatTarget(const Program& program, int width, int height, const Uniforms& uniforms,
                              GLuint unit0) {
    while (glGetError() != GL_NO_ERROR) {
    }  // errors left by earlier GL work are not this draw's
    FloatTarget target(width, height);
    glViewport(0, 0, width, height);
    // Pixels whose fragment is discarded read back as zeros.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program.id());
    const float size[2] = {static_cast<float>(width), static_cast<float>(height)};
    glUniform2fv(glGetUniformLocation(program.id(), "uTDOutputInfo"), 1, size);
    const GLint units[2] = {0, 1};
    glUniform1iv(glGetUniformLocation(program.id(), "sTD2DInputs"), 2, units);
    // Set after uTDOutputInfo, so an entry of that name in the caller's list wins over the size.
    for (const UniformValue& uniform : uniforms) applyUniform(program.id(), uniform);
    // FloatTarget's constructor left its own texture bound to unit 0. Unless that is replaced, the
    // shader could sample the texture it is drawing into; a unit0 of 0 empties the binding.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, unit0);
    glRecti(-1, -1, 1, 1);

    std::vector<Vec4> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
    glUseProgram(0);
    // The error flags were emptied at the top, so this also reports a uniform whose value count
    // does not fit its GLSL type.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return pixels;
}

Uniforms zeroSceneUniforms() {
    // The count of zeros matters as much as their value: it picks the glUniform call, which has to
    // match the type declared in the shader.
    return {
        {"timerCHOP", {0.0f}},
        {"ro", {0.0f, 0.0f, 0.0f}},
        {"ta", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"orvanth_pos_scale", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"orvanth_rot_1_2", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"orvanth_size_1_2_3", {0.0f, 0.0f, 0.0f}},
        {"orvanth_tongue", {0.0f, 0.0f}},
        {"orvanth_reps_1_2", {0.0f, 0.0f}},
        {"orvanth_transform", {0.0f}},
        {"orvanth_mod_1", {0.0f}},
        {"prim_2_pos_scale", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"prim_2_rot", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"fade_color", {0.0f}},
        {"intro_shoutOut", {0.0f, 0.0f}},
        {"shoutOut_fade", {0.0f}},
    };
}

// Replaces the first entry of that name and appends only when there is none, so repeated calls do
// not pile up duplicates.
void setUniform(Uniforms& uniforms, const std::string& name, std::vector<float> values) {
    for (UniformValue& uniform : uniforms) {
        if (uniform.name == name) {
            uniform.values = std::move(values);
            return;
        }
    }
    uniforms.push_back({name, std::move(values)});
}

ShaderProbe::ShaderProbe(const std::string& body) : program_(probeText(body)) {}

std::vector<Vec4> ShaderProbe::run(const std::vector<ProbeCase>& cases, const Uniforms& uniforms) const {
    if (cases.empty()) return {};
    const int count = static_cast<int>(cases.size());
    const int width = std::min(count, kMaxProbeWidth);
    // Rounds up: 600 cases give width 256 and (600 + 255) / 256 = 3 rows, so 768 pixels are drawn
    // and the last 168 are padding.
    const int rows = (count + width - 1) / width;

    // Inputs: the a of case i at texel (i % width, i / width), its b `rows` rows higher.
    std::vector<Vec4> inputs(static_cast<size_t>(width) * static_cast<size_t>(2 * rows), Vec4{});
    for (size_t i = 0; i < cases.size(); ++i) {
        // With those 600 cases, case 300 has its a at index 300, texel (44, 1), and its b at 300 +
        // 768 = 1068, texel (44, 4).
        inputs[i] = cases[i].a;
        inputs[i + static_cast<size_t>(width * rows)] = cases[i].b;
    }
    GLuint inputTexture = 0;
    glGenTextures(1, &inputTexture);
    glActiveTexture(GL_TEXTURE0 + kProbeInputUnit);
    glBindTexture(GL_TEXTURE_2D, inputTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, 2 * rows, 0, GL_RGBA, GL_FLOAT, inputs.data());
    // The default minification filter needs mipmaps; with level 0 alone the texture would be
    // incomplete and could not be fetched from.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    Uniforms all = uniforms;
    setUniform(all, "probeRows", {static_cast<float>(rows)});
    // drawToFloatTarget selects the program again, but its uniform list only carries floats, and a
    // sampler has to be set with an integer call, so that happens here.
    glUseProgram(program_.id());
    glUniform1i(glGetUniformLocation(program_.id(), "probeInputs"), kProbeInputUnit);
    std::vector<Vec4> pixels = drawToFloatTarget(program_, width, rows, all);

    glActiveTexture(GL_TEXTURE0 + kProbeInputUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &inputTexture);
    glActiveTexture(GL_TEXTURE0);
    // Drops the padding. Inputs and read-back pixels both run row by row from the bottom, so pixel
    // i belongs to case i.
    pixels.resize(cases.size());
    return pixels;
}

void expectResults(const ShaderProbe& probe, const std::vector<ExpectedCase>& cases, float tolerance,
                   const Uniforms& uniforms) {
    // A failed ASSERT leaves only this function; the calling test goes on. The check keeps a
    // broken program from being drawn with.
    ASSERT_TRUE(probe.program().linked()) << probe.program().log();
    std::vector<ProbeCase> inputs;
    for (const ExpectedCase& c : cases) inputs.push_back({c.a, c.b});
    const std::vector<Vec4> results = probe.run(inputs, uniforms);
    for (size_t i = 0; i < cases.size(); ++i) {
        // `components` must be 0 to 4, as it bounds an index into a Vec4.
        for (size_t k = 0; k < static_cast<size_t>(cases[i].components); ++k) {
            EXPECT_NEAR(results[i][k], cases[i].expected[k], tolerance)
                << cases[i].what << ", component " << k;
        }
    }
}

}  // namespace orvanth::test
