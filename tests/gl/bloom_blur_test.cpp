#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "shaders/shader_texts.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"

namespace orvanth {
namespace {

// Wider and taller than the 39 texels the blur reaches, so a texel's square never overlaps itself.
constexpr GLint kWidth = 64;
constexpr GLint kHeight = 48;

// The blur and composite programs as the demo builds them, drawn here with float inputs and float targets so
// that values below 1/255 and above 1 can be read back.
struct BloomPrograms {
    RenderPasses passes = createRenderPasses(shaders::fragmentProgramsInPassOrder(), test::sharedVertexStage(),
                                             kWidth, kHeight);
};

const BloomPrograms& programs() {
    static const BloomPrograms built;
    return built;
}

std::vector<float> blackPicture() { return std::vector<float>(static_cast<std::size_t>(kWidth * kHeight * 4), 0.0f); }

void light(std::vector<float>& rgba, int x, int y, float value) {
    for (int c = 0; c < 4; ++c) rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 + c] = value;
}

// Both blurs, one after the other, as the frame runs them.
PixelsFloat blurTwice(const std::vector<float>& scene) {
    const test::FloatTexture input(kWidth, kHeight, scene);
    const OffscreenTarget horizontal(kWidth, kHeight, GL_RGBA32F);
    const OffscreenTarget vertical(kWidth, kHeight, GL_RGBA32F);
    test::drawProgram(programs().passes[kHorizontalBlurPass], horizontal.framebuffer, kWidth, kHeight, input.name);
    test::drawProgram(programs().passes[kVerticalBlurPass], vertical.framebuffer, kWidth, kHeight, horizontal.texture);
    return readFramebufferFloat(vertical.framebuffer, kWidth, kHeight);
}

// The separable kernel of the two blurs: 0.8^|i| * 0.8^|j| / tw^2 for offsets 1..19 on each axis, 0 on the row and
// column of the texel itself; tw = 2 * (0.8 + ... + 0.8^19).
double kernel(int i, int j) {
    if (i == 0 || j == 0 || std::abs(i) > 19 || std::abs(j) > 19) return 0.0;
    double tw = 0.0;
    for (int k = 1; k <= 19; ++k) tw += 2.0 * std::pow(0.8, k);
    return std::pow(0.8, std::abs(i)) * std::pow(0.8, std::abs(j)) / (tw * tw);
}

// Signed offset from `from` to `to` on a ring of `size` texels, in -size/2 .. size/2.
int wrappedOffset(int from, int to, int size) {
    int d = ((to - from) % size + size) % size;
    return d > size / 2 ? d - size : d;
}

void expectSpreadOfOneTexel(int litX, int litY) {
    std::vector<float> scene = blackPicture();
    light(scene, litX, litY, 1.0f);
    const PixelsFloat blurred = blurTwice(scene);
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double expected = kernel(wrappedOffset(litX, x, kWidth), wrappedOffset(litY, y, kHeight));
            lit += expected > 0.0;
            for (int c = 0; c < 4; ++c) {
                ASSERT_NEAR(blurred.at(x, y, c), expected, 1e-6 + expected * 1e-3)
                    << "texel " << x << "," << y << " channel " << c;
            }
        }
    }
    EXPECT_EQ(lit, 38 * 38) << "the 39 x 39 square without its middle row and column";
}

TEST(Blur, ASingleLitTexelSpreadsIntoItsSquareExceptItsOwnRowAndColumn) {
    ORVANTH_REQUIRE_GL();
    expectSpreadOfOneTexel(kWidth / 2, kHeight / 2);
    // Spot checks of the closed form: the nearest diagonal neighbours and the far corner of the square.
    std::vector<float> scene = blackPicture();
    light(scene, 32, 24, 1.0f);
    const PixelsFloat blurred = blurTwice(scene);
    EXPECT_NEAR(blurred.at(33, 25, 0), 0.1015 * 0.1015, 1e-5);
    EXPECT_NEAR(blurred.at(32 - 19, 24 + 19, 0), std::pow(0.8, 38) / (7.8847 * 7.8847), 1e-8);
    // Taps land on texel centres up to float rounding, so "nothing" is below 1e-6 rather than exactly 0.
    EXPECT_NEAR(blurred.at(32, 30, 0), 0.0, 1e-6) << "own column";
    EXPECT_NEAR(blurred.at(20, 24, 0), 0.0, 1e-6) << "own row";
    EXPECT_NEAR(blurred.at(32 + 20, 24 + 1, 0), 0.0, 1e-6) << "beyond the reach";
}

TEST(Blur, LightNearAnEdgeWrapsToTheOppositeEdge) {
    ORVANTH_REQUIRE_GL();
    expectSpreadOfOneTexel(2, kHeight - 3);
    std::vector<float> scene = blackPicture();
    light(scene, 2, kHeight - 3, 1.0f);
    const PixelsFloat blurred = blurTwice(scene);
    EXPECT_GT(blurred.at(kWidth - 1, 0, 0), 0.0f) << "light at the upper left glows at the lower right";
}

TEST(Blur, AUniformPictureAndABlackPictureStayAsTheyAre) {
    ORVANTH_REQUIRE_GL();
    for (float v : {0.0f, 0.3f, 1.0f}) {
        SCOPED_TRACE(v);
        const PixelsFloat blurred = blurTwice(std::vector<float>(static_cast<std::size_t>(kWidth * kHeight * 4), v));
        for (float value : blurred.rgba) ASSERT_NEAR(value, v, 1e-6f);
    }
}

// Each case is one texel: the blurred value B on unit 0, the scene value S on unit 1, and the composite's result.
struct CompositeCase {
    float blurred;
    float scene;
    float expected;
};

TEST(Composite, AddsTwiceTheSquareOfTheNonNegativeBlurToTheSceneWithoutClamping) {
    ORVANTH_REQUIRE_GL();
    const std::vector<CompositeCase> cases{
        {0.0f, 0.0f, 0.0f},  {1.0f, 1.0f, 3.0f},    {0.5f, 0.25f, 0.75f}, {0.1f, 0.8f, 0.82f},
        {-0.5f, 0.4f, 0.4f}, {-2.0f, 0.0f, 0.0f},   {2.0f, 0.5f, 8.5f},   {0.5f, -1.0f, -0.5f},
    };
    const auto width = static_cast<GLint>(cases.size());
    std::vector<float> blurred, scene;
    for (const CompositeCase& c : cases) {
        // Channels carry the case with small variations, so each channel is checked on its own.
        for (float k : {1.0f, 0.5f, 0.25f, 2.0f}) {
            blurred.push_back(c.blurred * k);
            scene.push_back(c.scene);
        }
    }
    const test::FloatTexture blurredTexture(width, 1, blurred);
    const test::FloatTexture sceneTexture(width, 1, scene);
    const OffscreenTarget target(width, 1, GL_RGBA32F);
    test::drawProgram(programs().passes[kCompositePass], target.framebuffer, width, 1, blurredTexture.name,
                      sceneTexture.name);
    const PixelsFloat result = readFramebufferFloat(target.framebuffer, width, 1);
    for (int i = 0; i < width; ++i) {
        const CompositeCase& c = cases[static_cast<std::size_t>(i)];
        int channel = 0;
        for (float k : {1.0f, 0.5f, 0.25f, 2.0f}) {
            const float b = std::max(0.0f, c.blurred * k);
            EXPECT_NEAR(result.at(i, 0, channel), c.scene + 2.0f * b * b, 1e-5f)
                << "B " << c.blurred * k << " S " << c.scene;
            ++channel;
        }
        EXPECT_NEAR(result.at(i, 0, 0), c.expected, 1e-5f) << "case " << i;
    }
}

}  // namespace
}  // namespace orvanth
