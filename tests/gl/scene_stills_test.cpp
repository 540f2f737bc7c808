// Stills of the finished picture at a handful of script times, compared with the reference images the project
// keeps in tests/data/stills. The frame runs all four passes offscreen at 96 x 54 with a fixed-time clock; the
// shout-out strip is a synthetic one made here (six cells of soft vertical bars, one to six of them), loaded through
// the start-up path of the strip texture.
//
// To regenerate the references after an intended change of the picture:
//   ORVANTH_UPDATE_STILLS=1 xvfb-run -a -s "-screen 0 1280x720x24" build/tests/orvanth_gl_tests --gtest_filter='SceneStills*'
// A still that does not match is written next to the test binary as stills_<time>_actual.png.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <FreeImage.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "render/strip_loader.h"
#include "shaders/shader_texts.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

namespace orvanth::test {
namespace {

constexpr GLint kWidth = 96;
constexpr GLint kHeight = 54;

// A channel that differs by more than this marks its pixel as changed; a still matches when few pixels changed and
// the mean difference is small. The margin absorbs differences in rounding between CPUs (the noise of the floor
// relief hashes sines, and a last-bit change there moves a few floor pixels); a changed formula moves far more.
constexpr int kChannelTolerance = 16;
constexpr double kMaxChangedShare = 0.01;
constexpr double kMaxMeanDifference = 1.0;

struct Still {
    const char* name;
    float time;
};

// Intro with the first greeting cell, the approach, the sculpture growing, close-ups in the beat phases, the calm
// phase and the greetings with the sculpture turned inside out.
const Still kStills[] = {
    {"0009_0", 9.0f},   {"0060_0", 60.0f},  {"0090_0", 90.0f},  {"0105_5", 105.5f},
    {"0150_0", 150.0f}, {"0185_0", 185.0f}, {"0240_0", 240.0f},
};

std::filesystem::path referencePath(const Still& still) {
    return sourceDir() / "tests" / "data" / "stills" / ("still_" + std::string(still.name) + ".png");
}

struct Bitmap {
    FIBITMAP* bitmap = nullptr;
    explicit Bitmap(FIBITMAP* b) : bitmap(b) {}
    ~Bitmap() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
};

// RGBA bytes, bottom row first (as the GL reads back and as the image library stores rows).
void savePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    Bitmap image(FreeImage_Allocate(width, height, 32));
    ASSERT_NE(image.bitmap, nullptr);
    for (int y = 0; y < height; ++y) {
        BYTE* row = FreeImage_GetScanLine(image.bitmap, y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            row[x * 4 + FI_RGBA_RED] = p[0];
            row[x * 4 + FI_RGBA_GREEN] = p[1];
            row[x * 4 + FI_RGBA_BLUE] = p[2];
            row[x * 4 + FI_RGBA_ALPHA] = p[3];
        }
    }
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, image.bitmap, path.string().c_str(), PNG_DEFAULT)) << path;
}

bool loadPng(const std::filesystem::path& path, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    Bitmap loaded(FreeImage_Load(FIF_PNG, path.string().c_str(), PNG_DEFAULT));
    if (loaded.bitmap == nullptr) return false;
    Bitmap image(FreeImage_ConvertTo32Bits(loaded.bitmap));
    width = static_cast<int>(FreeImage_GetWidth(image.bitmap));
    height = static_cast<int>(FreeImage_GetHeight(image.bitmap));
    rgba.assign(static_cast<size_t>(width * height * 4), 0);
    for (int y = 0; y < height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(image.bitmap, y);
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
            p[0] = row[x * 4 + FI_RGBA_RED];
            p[1] = row[x * 4 + FI_RGBA_GREEN];
            p[2] = row[x * 4 + FI_RGBA_BLUE];
            p[3] = row[x * 4 + FI_RGBA_ALPHA];
        }
    }
    return true;
}

// Six cells of 64 x 32 texels; cell k holds k + 1 soft vertical bars in its alpha, brightest at their middles,
// so that a falling threshold reveals each bar from its middle outwards. Each still writes its own copy, as the
// stills may run in parallel processes.
std::filesystem::path writeSyntheticStrip(const std::string& name) {
    constexpr int kCell = 64;
    constexpr int kRows = 32;
    std::vector<std::uint8_t> rgba(static_cast<size_t>(6 * kCell * kRows * 4), 0);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < 6 * kCell; ++x) {
            const int cell = x / kCell;
            const int bars = cell + 1;
            const float within = static_cast<float>(x % kCell) / kCell * static_cast<float>(2 * bars + 1);
            const float slot = within - std::floor(within);
            const bool onBar = static_cast<int>(within) % 2 == 1 && y >= 6 && y < kRows - 6;
            const float alpha = onBar ? 1.0f - 1.6f * std::abs(slot - 0.5f) : 0.0f;
            std::uint8_t* p = &rgba[static_cast<size_t>((y * 6 * kCell + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
    }
    const std::filesystem::path path = testBuildDir() / ("stills_strip_" + name + ".png");
    savePng(path, 6 * kCell, kRows, rgba);
    return path;
}

class SceneStills : public ::testing::TestWithParam<Still> {};

TEST_P(SceneStills, MatchesTheReferenceImage) {
    ORVANTH_REQUIRE_GL();
    const Still still = GetParam();
    Texture2D strip;
    ASSERT_EQ(setUpStripTexture(strip, writeSyntheticStrip(still.name).string().c_str()), StripLoad::Loaded);
    OffscreenTarget composite(kWidth, kHeight);
    const FrameInputs inputs =
        frameInputs(createRenderPasses(shaders::fragmentProgramsInPassOrder(), sharedVertexStage(), kWidth, kHeight),
                    strip, kWidth, kHeight, composite.framebuffer);
    renderFrame(inputs, [&] { return still.time; });
    PixelsRGBA8 picture = readFramebufferRGBA8(composite.framebuffer, kWidth, kHeight);
    // Only the colour is compared; the images are kept opaque so that they show as the screen does.
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;

    const std::filesystem::path reference = referencePath(still);
    if (std::getenv("ORVANTH_UPDATE_STILLS") != nullptr) {
        savePng(reference, kWidth, kHeight, picture.rgba);
        std::cout << "wrote " << reference << "\n";
        return;
    }
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(loadPng(reference, width, height, expected)) << "no reference image " << reference;
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);

    int changed = 0;
    double total = 0;
    for (size_t i = 0; i < expected.size(); i += 4) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k) {
            const int d = std::abs(static_cast<int>(expected[i + k]) - static_cast<int>(picture.rgba[i + k]));
            worst = std::max(worst, d);
            total += d;
        }
        if (worst > kChannelTolerance) ++changed;
    }
    const double pixels = kWidth * kHeight;
    const double mean = total / (pixels * 3);
    const bool matches = changed <= kMaxChangedShare * pixels && mean <= kMaxMeanDifference;
    if (!matches) savePng(testBuildDir() / ("stills_" + std::string(still.name) + "_actual.png"), kWidth, kHeight,
                          picture.rgba);
    EXPECT_LE(changed, kMaxChangedShare * pixels) << "pixels changed at " << still.time << " s";
    EXPECT_LE(mean, kMaxMeanDifference) << "mean channel difference at " << still.time << " s";
}

INSTANTIATE_TEST_SUITE_P(ScriptTimes, SceneStills, ::testing::ValuesIn(kStills),
                         [](const ::testing::TestParamInfo<Still>& param) { return std::string("t") + param.param.name; });

}  // namespace
}  // namespace orvanth::test
