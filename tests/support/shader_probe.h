#pragma once
// Runs shader code on the GL and reads the results back as floats.
//
// A probe compiles the scene program's declarations, toolkit and distance field with a probe main that fills the
// distance field's per-frame values, as the scene's main does, then evaluates one piece of code per pixel: the code
// reads its inputs from the vec4s `a` and `b` (one pair per case) and writes the vec4 `result`. The whole scene
// program runs through drawToFloatTarget on a small float target.
// Every function needs a current GL context (ORVANTH_REQUIRE_GL()).
#include <array>
#include <string>
#include <vector>

#include <epoxy/gl.h>

namespace orvanth::test {

using Vec4 = std::array<float, 4>;

// A uniform by name; the number of values (1 to 4) chooses glUniform1fv .. glUniform4fv.
struct UniformValue {
    std::string name;
    std::vector<float> values;
};
using Uniforms = std::vector<UniformValue>;

// A GL program built from the shared vertex stage and one fragment text.
class Program {
public:
    explicit Program(const std::string& fragmentText);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id() const { return id_; }
    bool compiled() const { return compiled_; }
    bool linked() const { return linked_; }
    // Compile and link logs of the fragment text, with the numbered source when it failed.
    const std::string& log() const { return log_; }

private:
    GLuint vertex_ = 0;
    GLuint fragment_ = 0;
    GLuint id_ = 0;
    bool compiled_ = false;
    bool linked_ = false;
    std::string log_;
};

// A 2D texture of RGBA floats, filtered linearly and repeating, as the strip texture is sampled.
class RepeatingFloatTexture {
public:
    RepeatingFloatTexture(int width, int height, const std::vector<Vec4>& texels);
    ~RepeatingFloatTexture();
    RepeatingFloatTexture(const RepeatingFloatTexture&) = delete;
    RepeatingFloatTexture& operator=(const RepeatingFloatTexture&) = delete;

    GLuint id() const { return id_; }

private:
    GLuint id_ = 0;
};

// Draws the program once over a width x height RGBA32F target, as a pass does: one rectangle over the viewport,
// uTDOutputInfo set to the size, sTD2DInputs[0] on unit 0 holding unit0 (when not 0), then `uniforms`.
// Returns the pixels row by row from the bottom left.
std::vector<Vec4> drawToFloatTarget(const Program& program, int width, int height, const Uniforms& uniforms,
                              GLuint unit0 = 0);

// The uniforms the scene program's distance field reads, all zero; handy as a base to change a few of.
Uniforms zeroSceneUniforms();

// Sets (or adds) one uniform of a list.
void setUniform(Uniforms& uniforms, const std::string& name, std::vector<float> values);

struct ProbeCase {
    Vec4 a{};
    Vec4 b{};
};

class ShaderProbe {
public:
    // `body` is GLSL run once per case inside main.
    explicit ShaderProbe(const std::string& body);

    const Program& program() const { return program_; }
    // One result per case, in the order of the cases.
    std::vector<Vec4> run(const std::vector<ProbeCase>& cases, const Uniforms& uniforms = {}) const;

private:
    Program program_;
};

// One case of a table checked through a probe: inputs, the expected first `components` values of the result.
struct ExpectedCase {
    std::string what;
    Vec4 a{};
    Vec4 b{};
    Vec4 expected{};
    int components = 1;
};

// Runs the cases through the probe and expects each result within `tolerance` of its expected values.
void expectResults(const ShaderProbe& probe, const std::vector<ExpectedCase>& cases, float tolerance,
                   const Uniforms& uniforms = {});

}  // namespace orvanth::test
