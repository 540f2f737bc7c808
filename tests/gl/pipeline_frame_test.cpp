#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/parameter_tracks.h"
#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "shaders/shader_texts.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"

namespace orvanth {
namespace {

// The sides differ, so a width and height handed over in the wrong order fail the output-size
// check.
constexpr GLint kWidth = 64;
constexpr GLint kHeight = 36;

// The scene program's interface with a body that reads every standard and parameter uniform it declares, so that
// each one keeps a location whose uploaded value can be read back from the program.
std::string probeReadingEveryUniform() {
    // A uniform that cannot affect the output may be dropped by the GLSL compiler and then has
    // location -1. Every value therefore enters the sum and the sum enters the colour; the factor
    // 1e-6 keeps it small without removing it.
    return std::string(shaders::kSceneInterface) + R"(
void main()
{
    vec4 sum = vec4(ro, timerCHOP) + ta + orvanth_pos_scale + vec4(orvanth_rot_all, orvanth_tongue)
             + orvanth_rot_1_2 + vec4(orvanth_size_1_2_3, orvanth_transform) + vec4(orvanth_reps_1_2, intro_shoutOut)
             + vec4(orvanth_rgb, orvanth_mod_1) + prim_2_pos_scale + prim_2_rot + prim_2_mix
             + vec4(fade_color, shoutOut_fade, uTDOutputInfo);
    fragColor = texture(sTD2DInputs[0], vUV) * 0.0 + sum * 1e-6;
}
)";
}

// The probe for uniform scene values: the scene pass draws this colour everywhere.
std::string uniformScene(float v) {
    // std::to_string gives six decimals, so 1.0f becomes 1.000000, which GLSL reads as a float.
    // Alpha gets the same value as the colour channels.
    const std::string value = std::to_string(v);
    return "#version 420\nin vec2 vUV;\nout vec4 fragColor;\nvoid main() { fragColor = vec4(" + value + ", " + value +
           ", " + value + ", " + value + "); }\n";
}

// The demo's passes, with the scene program replaced by `sceneText`.
RenderPasses passesWithScene(const std::string& sceneText) {
    auto texts = shaders::fragmentProgramsInPassOrder();
    // Only the scene entry changes; the blurs and the composite stay the demo's own, so their
    // arithmetic is what the picture tests measure.
    texts[kScenePass] = sceneText.c_str();
    return createRenderPasses(texts, test::sharedVertexStage(), kWidth, kHeight);
}

TEST(Frame, EachPassReadsTheClockOnceAndItsUniformsAgreeOnThatTime) {
    ORVANTH_REQUIRE_GL();
    const std::string probe = probeReadingEveryUniform();
    Texture2D image;
    OffscreenTarget composite(kWidth, kHeight);
    const FrameInputs inputs = frameInputs(createRenderPasses({probe.c_str(), probe.c_str(), probe.c_str(), probe.c_str()},
                                                              test::sharedVertexStage(), kWidth, kHeight),
                                           image, kWidth, kHeight, composite.framebuffer);

    // The clock moves on at each call: 37.5 for the first pass, 75 for the second, 112.5 for the
    // third. A pass that reused an earlier reading would hold a wrong time.
    int calls = 0;
    renderFrame(inputs, [&] { return 37.5f * static_cast<float>(++calls); });
    // The expected time of pass p below is that of call p + 1, which only holds with exactly one
    // call per pass, so a wrong count ends the test here.
    ASSERT_EQ(calls, kPassCount);

    float previous = -1.0f;
    for (int p = 0; p < kPassCount; ++p) {
        SCOPED_TRACE(p);
        const RenderPass& pass = inputs.passes[p];
        // No reading of the clock is negative, so a query that writes nothing cannot pass as a
        // match.
        GLfloat t = -1.0f;
        glGetUniformfv(pass.program, pass.uniformLocations[kTimerSlot], &t);
        EXPECT_EQ(t, 37.5f * static_cast<float>(p + 1)) << "the time read just before this pass";
        EXPECT_GE(t, previous);
        previous = t;

        std::array<GLfloat, 2> outputInfo{};
        glGetUniformfv(pass.program, pass.uniformLocations[kOutputInfoSlot], outputInfo.data());
        EXPECT_EQ(outputInfo[0], static_cast<float>(kWidth));
        EXPECT_EQ(outputInfo[1], static_cast<float>(kHeight));

        for (int i = 0; i < kTrackCount; ++i) {
            const GLint location = pass.uniformLocations[kFirstParameterSlot + i];
            if (location == -1) continue;  // the four tracks no program declares
            std::array<GLfloat, 4> uploaded{};
            glGetUniformfv(pass.program, location, uploaded.data());
            // The track is evaluated at the time read back from this very program, not at a time
            // computed here. Both sides start from the same float, which is why the components can
            // be compared without a tolerance.
            const TrackValue expected = EvaluateTrack(kParameterTracks[i], t);
            // A track may have fewer than four components; the rest of the buffer is not written
            // by the query and is not compared.
            for (int k = 0; k < kParameterTracks[i].componentCount; ++k) {
                EXPECT_EQ(uploaded[k], expected.values[k]) << kParameterTracks[i].name << " component " << k;
            }
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Frame, TheDemoPassesRunWithoutGLErrorsAndLeaveTheDocumentedBindings) {
    ORVANTH_REQUIRE_GL();
    Texture2D image;
    OffscreenTarget composite(kWidth, kHeight);
    const FrameInputs inputs = frameInputs(
        createRenderPasses(shaders::fragmentProgramsInPassOrder(), test::sharedVertexStage(), kWidth, kHeight), image,
        kWidth, kHeight, composite.framebuffer);
    // GL keeps error flags until they are read, and each call returns one of them. Draining them
    // here makes the check below speak for the two frames alone, not for the setup.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The second frame starts from the bindings the first one left, so a pass that relies on fresh
    // state shows up here.
    renderFrame(inputs, [] { return 12.0f; });
    renderFrame(inputs, [] { return 13.0f; });
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    GLint framebuffer = -1, program = -1, active = -1, unit0 = -1, unit1 = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // This query answers for the active unit only. The active unit is recorded first, because the
    // switch to unit 1 below would hide what the frame left.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit0);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit1);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), composite.framebuffer);
    EXPECT_EQ(static_cast<GLuint>(program), inputs.passes[kCompositePass].program);
    EXPECT_EQ(active, GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(unit0), inputs.passes[kCompositePass].colourTexture);
    EXPECT_EQ(static_cast<GLuint>(unit1), inputs.passes[kScenePass].colourTexture);
}

TEST(Frame, TheCompositeCoversTheClearColourCompletely) {
    ORVANTH_REQUIRE_GL();
    Texture2D image;
    OffscreenTarget composite(kWidth, kHeight);
    const std::string scene = uniformScene(0.0f);
    const FrameInputs inputs = frameInputs(passesWithScene(scene), image, kWidth, kHeight, composite.framebuffer);
    // A clear colour other than black makes a pixel that the composite misses show up as non-zero
    // bytes.
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    renderFrame(inputs, [] { return 1.0f; });
    const PixelsRGBA8 picture = readFramebufferRGBA8(composite.framebuffer, kWidth, kHeight);
    int cleared = 0;
    // This counts non-zero bytes, not pixels: 64 * 36 * 4 = 9216 bytes are looked at, alpha among
    // them.
    for (std::size_t i = 0; i < picture.rgba.size(); ++i) cleared += picture.rgba[i] != 0;
    EXPECT_EQ(cleared, 0) << "a black scene gives a black picture, alpha included, over every pixel";
}

TEST(Frame, AUniformSceneValueComesOutAsValuePlusTwiceItsSquare) {
    ORVANTH_REQUIRE_GL();
    Texture2D image;
    // A float target, because the results pass 1: a scene value of 1 comes out as 3, which an
    // 8-bit target would clamp.
    OffscreenTarget composite(kWidth, kHeight, GL_RGBA32F);
    glClearColor(0.1f, 0.2f, 0.3f, 1.0f);
    for (float v : {1.0f, 0.5f, 0.25f}) {
        SCOPED_TRACE(v);
        const std::string scene = uniformScene(v);
        const FrameInputs inputs = frameInputs(passesWithScene(scene), image, kWidth, kHeight, composite.framebuffer);
        renderFrame(inputs, [] { return 2.0f; });
        // The pass textures keep 8 bits a channel: the scene arrives as the nearest step of 1/255.
        const float stored = std::round(v * 255.0f) / 255.0f;
        // For v = 0.5 the stored value is 128/255 = 0.50196, giving 0.50196 + 2 * 0.25196 =
        // 1.00589. Computing from 0.5 itself would give 1.0 and miss the 1e-4 tolerance.
        const float expected = stored + 2.0f * stored * stored;
        const PixelsFloat picture = readFramebufferFloat(composite.framebuffer, kWidth, kHeight);
        // The samples take in the outermost rows and columns, where filtering that reaches past
        // the picture would first disturb a uniform value.
        for (int y : {0, 7, kHeight - 1}) {
            for (int x : {0, 31, kWidth - 1}) {
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(picture.at(x, y, c), expected, 1e-4f) << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace orvanth
