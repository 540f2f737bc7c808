// The shipped scene program against the frozen baseline (the scene program as first written): at script times
// across every phase of the script, both draw the scene pass into a float target and every value of every pixel
// must be the same, bit for bit. This is what lets the scene program be made faster without changing the picture.
//
// Both programs draw through the demo's own pass code (parameters uploaded from the tracks at the time, the
// greetings strip the build makes on unit 0), only into an RGBA32F target instead of the 8-bit pass texture.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "animation/camera_cuts.h"
#include "animation/demo_tick.h"
#include "animation/parameter_tracks.h"
#include "bench/baseline/baseline_scene.h"
#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "render/strip_loader.h"
#include "shaders/shader_texts.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

// What a picture must show, so that two equal pictures are known to be pictures of something.
enum class Shows {
    Black,               // every value 0
    Scene,               // shaded pixels, no greetings
    SceneWithGreetings,  // shaded pixels and pure white greeting pixels
};

struct Moment {
    const char* what;
    float time;
    Shows shows;
};

const Moment kMoments[] = {
    {"start: faded out, overlay hidden", 0.0f, Shows::Black},
    {"intro greeting over the fading-in scene", 9.0f, Shows::SceneWithGreetings},
    {"just after the cut at 46 s", 46.0f + 0x1p-16f, Shows::Scene},
    {"the sculpture at scale 0", 64.0f, Shows::Scene},
    {"the sculpture growing in", 68.0f, Shows::Scene},
    {"first beat phase, a bound pulse falling", 99.25f, Shows::Scene},
    {"first beat phase, close to the sculpture", 105.5f, Shows::Scene},
    {"second beat phase, just after a beat", 131.1f, Shows::Scene},
    {"second beat phase, tongue join changed", 150.0f, Shows::Scene},
    {"calm phase", 185.0f, Shows::Scene},
    {"fading out", 207.0f, Shows::Scene},
    {"faded out before the greetings", 214.0f, Shows::Black},
    {"greetings dissolving in, sculpture inside out", 219.0f, Shows::SceneWithGreetings},
    {"greetings", 240.0f, Shows::SceneWithGreetings},
    {"black for good", 270.0f, Shows::Black},
    {"after the last key", 300.0f, Shows::Black},
};

struct Census {
    int white = 0;  // exactly (1, 1, 1, 1)
    int lit = 0;    // any other pixel with a value that is not 0
};

Census census(const PixelsFloat& picture) {
    Census c;
    for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
        const float* p = &picture.rgba[i];
        if (p[0] == 1.0f && p[1] == 1.0f && p[2] == 1.0f && p[3] == 1.0f) {
            ++c.white;
        } else if (p[0] != 0.0f || p[1] != 0.0f || p[2] != 0.0f || p[3] != 0.0f) {
            ++c.lit;
        }
    }
    return c;
}

void expectShows(const PixelsFloat& picture, Shows shows) {
    const Census c = census(picture);
    switch (shows) {
    case Shows::Black:
        EXPECT_EQ(c.white + c.lit, 0) << "pixels that are not black";
        break;
    case Shows::Scene:
        EXPECT_GT(c.lit, 0) << "no shaded pixel";
        EXPECT_EQ(c.white, 0) << "greeting pixels";
        break;
    case Shows::SceneWithGreetings:
        EXPECT_GT(c.lit, 0) << "no shaded pixel";
        EXPECT_GT(c.white, 0) << "no greeting pixel";
        break;
    }
}

// Every pixel whose four values differ in any bit; reports the first few.
void expectSameBits(const PixelsFloat& shipped, const PixelsFloat& baseline) {
    ASSERT_EQ(shipped.rgba.size(), baseline.rgba.size());
    int differing = 0;
    for (std::size_t i = 0; i < shipped.rgba.size(); i += 4) {
        if (std::memcmp(&shipped.rgba[i], &baseline.rgba[i], 4 * sizeof(float)) == 0) continue;
        if (++differing <= 3) {
            const std::size_t pixel = i / 4;
            ADD_FAILURE() << "pixel (" << pixel % static_cast<std::size_t>(shipped.width) << ", "
                          << pixel / static_cast<std::size_t>(shipped.width) << "): shipped (" << shipped.rgba[i]
                          << ", " << shipped.rgba[i + 1] << ", " << shipped.rgba[i + 2] << ", " << shipped.rgba[i + 3]
                          << "), baseline (" << baseline.rgba[i] << ", " << baseline.rgba[i + 1] << ", "
                          << baseline.rgba[i + 2] << ", " << baseline.rgba[i + 3] << ")";
        }
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from the baseline";
}

// One scene program as a scene pass that draws into its own float target.
struct FloatScenePass {
    OffscreenTarget target;
    FrameInputs inputs;

    FloatScenePass(const char* program, const Texture2D& strip, GLint width, GLint height)
        : target(width, height, GL_RGBA32F),
          inputs(frameInputs(RenderPasses{intoTarget(program, target, width, height)}, strip, width, height)) {}

    static RenderPass intoTarget(const char* program, const OffscreenTarget& target, GLint width, GLint height) {
        RenderPass pass = createRenderPass(program, sharedVertexStage(), width, height);
        glDeleteFramebuffers(1, &pass.framebuffer);  // the 8-bit target the demo would draw into
        glDeleteTextures(1, &pass.colourTexture);
        pass.framebuffer = target.framebuffer;
        pass.colourTexture = target.texture;
        return pass;
    }

    PixelsFloat draw(float time) const {
        renderPass(inputs, kScenePass, [time] { return time; });
        return readFramebufferFloat(target.framebuffer, inputs.width, inputs.height);
    }
};

void compareAtMoments(GLint width, GLint height, const std::vector<Moment>& moments) {
    Texture2D strip;
    ASSERT_EQ(setUpStripTexture(strip, (runDir() / kShoutOutStripFile).string().c_str()), StripLoad::Loaded);
    const FloatScenePass shipped(shaders::kSceneProgram, strip, width, height);
    const FloatScenePass baseline(shaders::kBaselineSceneProgram, strip, width, height);
    for (const Moment& moment : moments) {
        SCOPED_TRACE(std::to_string(moment.time) + " s, " + moment.what);
        const PixelsFloat shippedPicture = shipped.draw(moment.time);
        const PixelsFloat baselinePicture = baseline.draw(moment.time);
        expectSameBits(shippedPicture, baselinePicture);
        expectShows(shippedPicture, moment.shows);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(SceneBaseline, TheShippedSceneIsTheBaselineBitForBitAcrossTheScript) {
    ORVANTH_REQUIRE_GL();
    compareAtMoments(320, 180, std::vector<Moment>(std::begin(kMoments), std::end(kMoments)));
}

// A larger picture at a few moments: other pixel centres, other rays.
TEST(SceneBaseline, TheShippedSceneIsTheBaselineBitForBitAtALargerSize) {
    ORVANTH_REQUIRE_GL();
    compareAtMoments(640, 360, {kMoments[1], kMoments[6], kMoments[9], kMoments[13]});
}

// The march leaves components out where their bounds say they cannot be nearest, so moments where each component
// is the one nearest to the camera, or to most rays, matter most; small pictures keep the suite quick.
const Moment kNearestMoments[] = {
    {"the faceted pair close to the camera", 31.0f, Shows::Scene},
    {"low camera, looking level: grazing the floor", 45.0f, Shows::Scene},
    {"level view over the floor towards the ring", 52.5f, Shows::Scene},
    {"the approach: the ring and the faceted pair in open view", 60.0f, Shows::Scene},
    {"from above, looking steeply down", 115.0f, Shows::Scene},
    {"low camera looking up at the sculpture", 125.0f, Shows::Scene},
    {"the faceted pair close, the sculpture near", 140.0f, Shows::Scene},
    {"low camera looking up, calm phase", 170.0f, Shows::Scene},
    {"the sculpture alone, the pair far off", 195.0f, Shows::Scene},
    {"low camera, level view, sculpture inside out", 225.0f, Shows::SceneWithGreetings},
};

TEST(SceneBaseline, TheShippedSceneIsTheBaselineBitForBitWhereEachComponentIsNearest) {
    ORVANTH_REQUIRE_GL();
    compareAtMoments(160, 90, std::vector<Moment>(std::begin(kNearestMoments), std::end(kNearestMoments)));
}

float fadeAt(float t) {
    for (const ParameterTrack& track : kParameterTracks) {
        if (std::string(track.name) == "fade_color") return EvaluateTrack(track, t).values[0];
    }
    ADD_FAILURE() << "no fade_color track";
    return 0.0f;
}

// At each camera cut the first moment of the new shot (its first key, a float step after the old shot's last), and
// the first tick at which the demo shows it.
TEST(SceneBaseline, TheShippedSceneIsTheBaselineBitForBitAtEveryCameraCut) {
    ORVANTH_REQUIRE_GL();
    std::vector<Moment> moments;
    for (const double cut : cameraCutTimes()) {
        const float key = static_cast<float>(cut);
        // A cut in a faded-out stretch shows black; no cut falls in the greetings.
        const Shows shows = fadeAt(key) == 0.0f ? Shows::Black : Shows::Scene;
        moments.push_back({"the first moment after a cut", key, shows});
        moments.push_back({"the demo's first tick after a cut", demoTimeOfTick(firstTickShowing(key)), shows});
    }
    ASSERT_GE(moments.size(), 2u * 10u) << "fewer camera cuts than the script has";
    compareAtMoments(160, 90, moments);
}

// The dearest span of the script, where rays pass the sculpture and go on to the ring or the floor, so that the march
// leaves the full form for reduced ones more than once: every 2 s, and one float step after each camera cut in it.
TEST(SceneBaseline, TheShippedSceneIsTheBaselineBitForBitThroughTheBeatPhasesShortShots) {
    ORVANTH_REQUIRE_GL();
    constexpr float kFrom = 100.0f;
    constexpr float kTo = 130.0f;
    std::vector<Moment> moments;
    for (float t = kFrom; t <= kTo; t += 2.0f) moments.push_back({"the beat phases' short shots", t, Shows::Scene});
    std::vector<Moment> afterCuts;
    for (const double cut : cameraCutTimes()) {
        const float key = static_cast<float>(cut);
        if (key < kFrom || key > kTo) continue;
        afterCuts.push_back({"a float step after a cut", std::nextafter(key, std::numeric_limits<float>::infinity()),
                             Shows::Scene});
    }
    ASSERT_GE(afterCuts.size(), 6u) << "fewer camera cuts in the span than the script has";
    compareAtMoments(320, 180, moments);
    compareAtMoments(160, 90, afterCuts);
}

// The script never shows greetings over a faded-out scene, but the program must: the greetings test comes before
// the fade's shortcut.
TEST(SceneBaseline, GreetingsStayWhiteOverAFadedOutScene) {
    ORVANTH_REQUIRE_GL();
    Texture2D strip;
    ASSERT_EQ(setUpStripTexture(strip, (runDir() / kShoutOutStripFile).string().c_str()), StripLoad::Loaded);
    Uniforms uniforms = zeroSceneUniforms();
    setUniform(uniforms, "ro", {0.0f, -1.35f, 20.0f});
    setUniform(uniforms, "intro_shoutOut", {2.0f, 0.0f});
    setUniform(uniforms, "shoutOut_fade", {0.0f});
    setUniform(uniforms, "fade_color", {0.0f});
    const Program shipped(shaders::kSceneProgram);
    const Program baseline(shaders::kBaselineSceneProgram);
    ASSERT_TRUE(shipped.linked()) << shipped.log();
    ASSERT_TRUE(baseline.linked()) << baseline.log();
    constexpr int kWidth = 160;
    constexpr int kHeight = 90;
    const std::vector<Vec4> shippedPicture = drawToFloatTarget(shipped, kWidth, kHeight, uniforms, strip.name());
    const std::vector<Vec4> baselinePicture = drawToFloatTarget(baseline, kWidth, kHeight, uniforms, strip.name());
    ASSERT_EQ(shippedPicture.size(), baselinePicture.size());
    EXPECT_EQ(std::memcmp(shippedPicture.data(), baselinePicture.data(), shippedPicture.size() * sizeof(Vec4)), 0);
    int white = 0;
    int other = 0;
    for (const Vec4& p : shippedPicture) {
        if (p == Vec4{1.0f, 1.0f, 1.0f, 1.0f}) {
            ++white;
        } else if (p != Vec4{0.0f, 0.0f, 0.0f, 0.0f}) {
            ++other;
        }
    }
    EXPECT_GT(white, 0) << "greeting pixels";
    EXPECT_EQ(other, 0) << "pixels neither white nor black";
}

}  // namespace
}  // namespace orvanth::test
