// The whole scene program on a tiny target: the greeting test, the camera, the march, fog and fade.
#include <cmath>

#include <gtest/gtest.h>

#include "shaders/shader_texts.h"
#include "tests/support/gl_context.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

constexpr int kCellTexels = 16;
constexpr int kStripWidth = 6 * kCellTexels;

// A strip of six cells, `rows` texels high, whose alpha at texel (x, y) is alpha(cell, x within the cell, y).
template <typename Alpha>
std::vector<Vec4> stripTexels(int rows, Alpha alpha) {
    std::vector<Vec4> texels;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kStripWidth; ++x) texels.push_back({0.2f, 0.4f, 0.6f, alpha(x / kCellTexels, x % kCellTexels, y)});
    }
    return texels;
}

// Cell k has alpha (k + 1) / 10 everywhere.
float cellAlpha(int cell) { return static_cast<float>(cell + 1) / 10.0f; }

// A camera high above the scene looking up: every ray leaves 40 units without meeting a surface.
Uniforms skyUniforms(float fade, float threshold) {
    Uniforms u = zeroSceneUniforms();
    setUniform(u, "ro", {0, 25, 0});
    setUniform(u, "ta", {0, 100, 1, 0});
    setUniform(u, "fade_color", {fade});
    setUniform(u, "shoutOut_fade", {threshold});
    return u;
}

bool isWhite(const Vec4& p) { return p == Vec4{1, 1, 1, 1}; }

void expectFog(const Vec4& p, float fade, const std::string& where) {
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(p[k], 0.1f * fade, 1e-6f) << where;
    EXPECT_EQ(p[3], fade) << where;
}

class SceneShading : public ::testing::Test {
protected:
    std::vector<Vec4> render(const Uniforms& uniforms, const RepeatingFloatTexture& strip, int width = 8, int height = 8) {
        return drawToFloatTarget(*program_, width, height, uniforms, strip.id());
    }

    static void SetUpTestSuite() {
        if (!requireGL()) return;
        program_ = new Program(shaders::kSceneProgram);
    }
    static void TearDownTestSuite() {
        delete program_;
        program_ = nullptr;
    }
    void SetUp() override {
        ORVANTH_REQUIRE_GL();
        ASSERT_TRUE(program_->linked()) << program_->log();
    }

    static Program* program_;
};

Program* SceneShading::program_ = nullptr;

TEST_F(SceneShading, AStripAlphaAboveTheThresholdWhitensThePixel) {
    const RepeatingFloatTexture strip(kStripWidth, 4, stripTexels(4, [](int cell, int, int) { return cellAlpha(cell); }));
    struct Case {
        const char* what;
        float cell;
        float threshold;
        bool white;
    };
    const Case cases[] = {
        {"alpha equal to the threshold stays scene", 2, cellAlpha(2), false},
        {"alpha just above the threshold is white", 2, std::nextafter(cellAlpha(2), 0.0f), true},
        {"cell 3 shown", 3, 0.35f, true},
        {"cell 2 shown", 2, 0.35f, false},
        {"index 9 wraps to cell 3", 9, 0.35f, true},
        {"index 6 wraps to cell 0", 6, 0.05f, true},
        {"threshold 1 hides the strip", 5, 1.0f, false},
        {"a threshold below 0 whitens every pixel", 0, -0.01f, true},
    };
    for (const Case& c : cases) {
        Uniforms u = skyUniforms(0.5f, c.threshold);
        setUniform(u, "intro_shoutOut", {c.cell, 7});
        const std::vector<Vec4> pixels = render(u, strip);
        for (const Vec4& p : pixels) {
            if (c.white) {
                EXPECT_TRUE(isWhite(p)) << c.what;
            } else {
                expectFog(p, 0.5f, c.what);
            }
        }
    }
    // Alpha 0 everywhere and a threshold below 0: still white.
    const RepeatingFloatTexture empty(kStripWidth, 4, stripTexels(4, [](int, int, int) { return 0.0f; }));
    for (const Vec4& p : render(skyUniforms(0.5f, -0.01f), empty)) EXPECT_TRUE(isWhite(p));
}

TEST_F(SceneShading, OneCellFillsTheScreenShiftedDownByFourPercent) {
    // Cell 1 is opaque in its left half; the bottom 4 rows of 100 are opaque in every cell.
    const RepeatingFloatTexture strip(kStripWidth, 100, stripTexels(100, [](int cell, int x, int y) {
        return (cell == 1 && x < kCellTexels / 2) || y < 4 ? 1.0f : 0.0f;
    }));
    Uniforms u = skyUniforms(1.0f, 0.5f);
    setUniform(u, "intro_shoutOut", {1, 0});
    const int width = 8;
    const int height = 50;
    const std::vector<Vec4> pixels = render(u, strip, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Vec4& p = pixels[static_cast<size_t>(y * width + x)];
            // The top 4 % of the screen (rows whose centre lies above 0.96) shows the strip's bottom rows.
            const bool white = x < width / 2 || y >= 48;
            const std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (white) {
                EXPECT_TRUE(isWhite(p)) << where;
            } else {
                expectFog(p, 1.0f, where);
            }
        }
    }
}

TEST_F(SceneShading, FadeZeroBlacksTheSceneButNotTheGreetings) {
    const RepeatingFloatTexture strip(kStripWidth, 4, stripTexels(4, [](int cell, int x, int) {
        return cell == 0 && x < kCellTexels / 2 ? 1.0f : 0.0f;
    }));
    // Looking at the sculpture and the stair block, so the scene pixels are shaded surfaces, not sky.
    Uniforms u = zeroSceneUniforms();
    setUniform(u, "ro", {0, -2.1f, 5.8f});
    setUniform(u, "orvanth_pos_scale", {0, 0, 0, 0.5f});
    setUniform(u, "orvanth_size_1_2_3", {6, 6, 6});
    setUniform(u, "orvanth_rot_1_2", {0.5f, 0.5f, 0.5f, 0.5f});
    setUniform(u, "orvanth_reps_1_2", {3, 6});
    setUniform(u, "orvanth_tongue", {1, 1});
    setUniform(u, "shoutOut_fade", {0.5f});
    setUniform(u, "fade_color", {0.0f});
    const std::vector<Vec4> faded = render(u, strip);
    int shaded = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const size_t i = static_cast<size_t>(y * 8 + x);
            if (x < 4) {
                EXPECT_TRUE(isWhite(faded[i])) << "greeting pixel " << x << ", " << y;
            } else {
                EXPECT_EQ(faded[i], (Vec4{0, 0, 0, 0})) << "scene pixel " << x << ", " << y;
            }
        }
    }
    // With fade 1 the same scene pixels are shaded and opaque.
    setUniform(u, "fade_color", {1.0f});
    const std::vector<Vec4> full = render(u, strip);
    for (int y = 0; y < 8; ++y) {
        for (int x = 4; x < 8; ++x) {
            const Vec4& p = full[static_cast<size_t>(y * 8 + x)];
            EXPECT_EQ(p[3], 1.0f);
            if (p[0] + p[1] + p[2] > 0.0f && !(std::abs(p[0] - 0.1f) < 1e-4f && p[0] == p[1])) ++shaded;
        }
    }
    EXPECT_GT(shaded, 8) << "the scene half should show lit surfaces";
}

TEST_F(SceneShading, ARayThatLeavesFortyUnitsIsFogGreyTimesTheFade) {
    const RepeatingFloatTexture strip(kStripWidth, 4, stripTexels(4, [](int, int, int) { return 0.0f; }));
    for (float fade : {1.0f, 0.7f, 0.25f}) {
        const std::vector<Vec4> pixels = render(skyUniforms(fade, 1.0f), strip);
        for (size_t i = 0; i < pixels.size(); ++i) expectFog(pixels[i], fade, "pixel " + std::to_string(i));
    }
}

// Straight down onto the sculpture: the view is parallel to the world up, and the picture is the limit of a view
// tipped very slightly towards -z.
TEST_F(SceneShading, LookingStraightDownGivesTheLimitingPicture) {
    const RepeatingFloatTexture strip(kStripWidth, 4, stripTexels(4, [](int, int, int) { return 0.0f; }));
    Uniforms u = zeroSceneUniforms();
    setUniform(u, "orvanth_pos_scale", {0, 0, 0, 0.5f});
    setUniform(u, "orvanth_size_1_2_3", {6, 6, 6});
    setUniform(u, "orvanth_reps_1_2", {3, 6});
    setUniform(u, "orvanth_rot_1_2", {0.5f, 0.5f, 0.5f, 0.5f});
    setUniform(u, "orvanth_tongue", {1, 1});
    setUniform(u, "fade_color", {1.0f});
    setUniform(u, "shoutOut_fade", {1.0f});
    setUniform(u, "ro", {0, 10, 0});
    const std::vector<Vec4> straight = render(u, strip);
    setUniform(u, "ro", {0, 10, 1e-4f});
    const std::vector<Vec4> tipped = render(u, strip);
    setUniform(u, "ro", {0, 10, -1e-4f});
    const std::vector<Vec4> tippedBack = render(u, strip);
    int differsFromBack = 0;
    for (size_t i = 0; i < straight.size(); ++i) {
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_TRUE(std::isfinite(straight[i][k])) << "pixel " << i;
            EXPECT_NEAR(straight[i][k], tipped[i][k], 1e-2f) << "pixel " << i;
        }
        if (std::abs(straight[i][0] - tippedBack[i][0]) > 1e-2f) ++differsFromBack;
    }
    EXPECT_GT(differsFromBack, 0) << "tipping the other way turns the picture, so the comparison means something";
}

}  // namespace
}  // namespace orvanth::test
