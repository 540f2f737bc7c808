#include <FreeImage.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render/frame.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "render/strip_loader.h"
#include "render/texture.h"
#include "tests/fixtures/encoded_image.h"
#include "tests/fixtures/oversized_images.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"

namespace orvanth {
namespace {

namespace fs = std::filesystem;

// Fixtures are 5 x 3: a width that is not a multiple of 4, so rows are padded.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
constexpr float kTolerance = 1.5f / 255.0f;

fs::path fixtureDir() {
    const fs::path dir = test::testBuildDir() / "strip_fixtures";
    fs::create_directories(dir);
    return dir;
}

// A distinct level in 0..1 for every pixel and channel (0 red, 1 green, 2 blue, 3 alpha); row 0 is the bottom row.
float level(int x, int y, int channel) { return static_cast<float>(1 + x + 5 * y + 16 * channel) / 80.0f; }

template <typename T>
T scaled(float value, double full) {
    return static_cast<T>(value * full + 0.5);
}

// Writes every pixel of a freshly allocated image through `put(scanline, x, y)`.
FIBITMAP* makeImage(FREE_IMAGE_TYPE type, int bpp, const std::function<void(BYTE*, int, int)>& put) {
    FIBITMAP* image = FreeImage_AllocateT(type, kWidth, kHeight, bpp);
    if (image == nullptr) return nullptr;
    if (type == FIT_BITMAP && bpp == 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image);
        for (int i = 0; i < 256; ++i) {
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    for (int y = 0; y < kHeight; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < kWidth; ++x) put(line, x, y);
    }
    return image;
}

template <typename T>
void putChannels(BYTE* line, int x, int y, int channels, double full) {
    T* pixel = reinterpret_cast<T*>(line) + x * channels;
    for (int c = 0; c < channels; ++c) pixel[c] = scaled<T>(level(x, y, c), full);
}

template <>
void putChannels<float>(BYTE* line, int x, int y, int channels, double) {
    float* pixel = reinterpret_cast<float*>(line) + x * channels;
    for (int c = 0; c < channels; ++c) pixel[c] = level(x, y, c);
}

void putBgra(BYTE* line, int x, int y, int bytes) {
    BYTE* pixel = line + x * bytes;
    pixel[FI_RGBA_RED] = scaled<BYTE>(level(x, y, 0), 255.0);
    pixel[FI_RGBA_GREEN] = scaled<BYTE>(level(x, y, 1), 255.0);
    pixel[FI_RGBA_BLUE] = scaled<BYTE>(level(x, y, 2), 255.0);
    if (bytes == 4) pixel[FI_RGBA_ALPHA] = scaled<BYTE>(level(x, y, 3), 255.0);
}

fs::path save(FIBITMAP* image, FREE_IMAGE_FORMAT format, const std::string& name) {
    const fs::path path = fixtureDir() / name;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    EXPECT_TRUE(FreeImage_FIFSupportsExportType(format, type)) << name;
    // The TIFF writer talks about tags it skips; that is fixture making, not the loader.
    testing::internal::CaptureStderr();
    const bool saved = FreeImage_Save(format, image, path.c_str(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(saved) << name;
    FreeImage_Unload(image);

    // The fixture must come back as the row of the type table it stands for.
    testing::internal::CaptureStderr();
    FIBITMAP* reread = FreeImage_Load(format, path.c_str(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(reread, nullptr) << name;
    if (reread != nullptr) {
        EXPECT_EQ(FreeImage_GetImageType(reread), type) << name;
        EXPECT_EQ(FreeImage_GetBPP(reread), bpp) << name;
        FreeImage_Unload(reread);
    }
    return path;
}

// The image library's TIFF reader lists every tag it does not know on stderr; the strip itself is a PNG.
bool loadQuietly(Texture2D& texture, const fs::path& path) {
    testing::internal::CaptureStderr();
    const bool loaded = loadShoutOutStrip(texture, path.c_str());
    testing::internal::GetCapturedStderr();
    return loaded;
}

// What the texture must hold at a pixel: a value per channel, or a negative number for a channel not checked.
using Expectation = std::function<std::array<float, 4>(int x, int y)>;

struct TypeCase {
    const char* name;
    std::function<FIBITMAP*()> make;
    FREE_IMAGE_FORMAT format;
    const char* extension;
    Expectation expected;
};

std::array<float, 4> singleChannel(int x, int y) { return {level(x, y, 0), 0.0f, 0.0f, 1.0f}; }

std::vector<TypeCase> typeCases() {
    const auto single = [](FREE_IMAGE_TYPE type, int bpp, auto element, double full) {
        return [=] {
            return makeImage(type, bpp, [=](BYTE* line, int x, int y) {
                putChannels<decltype(element)>(line, x, y, 1, full);
            });
        };
    };
    const auto multi = [](FREE_IMAGE_TYPE type, int bpp, auto element, int channels) {
        return [=] {
            return makeImage(type, bpp, [=](BYTE* line, int x, int y) {
                putChannels<decltype(element)>(line, x, y, channels, 65535.0);
            });
        };
    };
    // The scene reads only the alpha channel; green and alpha are where every layout puts them.
    const Expectation greenAndAlpha = [](int x, int y) { return std::array<float, 4>{-1, level(x, y, 1), -1, level(x, y, 3)}; };
    const Expectation greenOpaque = [](int x, int y) { return std::array<float, 4>{-1, level(x, y, 1), -1, 1.0f}; };
    return {
        {"8-bit bitmap", single(FIT_BITMAP, 8, BYTE{}, 255.0), FIF_PNG, "png", singleChannel},
        {"24-bit bitmap",
         [] { return makeImage(FIT_BITMAP, 24, [](BYTE* line, int x, int y) { putBgra(line, x, y, 3); }); }, FIF_PNG,
         "png", [](int x, int y) { return std::array<float, 4>{level(x, y, 0), level(x, y, 1), level(x, y, 2), 1.0f}; }},
        {"32-bit bitmap",
         [] { return makeImage(FIT_BITMAP, 32, [](BYTE* line, int x, int y) { putBgra(line, x, y, 4); }); }, FIF_PNG,
         "png",
         [](int x, int y) {
             return std::array<float, 4>{level(x, y, 0), level(x, y, 1), level(x, y, 2), level(x, y, 3)};
         }},
        {"unsigned 16-bit", single(FIT_UINT16, 16, std::uint16_t{}, 65535.0), FIF_PNG, "png", singleChannel},
        {"signed 16-bit", single(FIT_INT16, 16, std::int16_t{}, 32767.0), FIF_TIFF, "tif", singleChannel},
        {"unsigned 32-bit", single(FIT_UINT32, 32, std::uint32_t{}, 4294967295.0), FIF_TIFF, "tif", singleChannel},
        {"signed 32-bit", single(FIT_INT32, 32, std::int32_t{}, 2147483647.0), FIF_TIFF, "tif", singleChannel},
        {"float", single(FIT_FLOAT, 32, float{}, 1.0), FIF_TIFF, "tif", singleChannel},
        {"RGB 16-bit", multi(FIT_RGB16, 48, std::uint16_t{}, 3), FIF_PNG, "png", greenOpaque},
        {"RGBA 16-bit", multi(FIT_RGBA16, 64, std::uint16_t{}, 4), FIF_PNG, "png", greenAndAlpha},
        {"RGB float", multi(FIT_RGBF, 96, float{}, 3), FIF_TIFF, "tif", greenOpaque},
        {"RGBA float", multi(FIT_RGBAF, 128, float{}, 4), FIF_TIFF, "tif", greenAndAlpha},
    };
}

void expectTextureHolds(const Texture2D& texture, const Expectation& expected) {
    EXPECT_EQ(texture.width(), kWidth);
    EXPECT_EQ(texture.height(), kHeight);
    const PixelsFloat stored = readTextureFloat(texture.name());
    ASSERT_EQ(stored.width, kWidth);
    ASSERT_EQ(stored.height, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::array<float, 4> want = expected(x, y);
            for (int c = 0; c < 4; ++c) {
                if (want[c] < 0.0f) continue;
                EXPECT_NEAR(stored.at(x, y, c), want[c], kTolerance) << "pixel " << x << "," << y << " channel " << c;
            }
        }
    }
}

void expectNoImage(const Texture2D& texture) {
    EXPECT_EQ(texture.width(), 0);
    EXPECT_EQ(texture.height(), 0);
    EXPECT_EQ(readTextureFloat(texture.name()).width, 0);
}

TEST(StripLoader, LoadsEveryImageTypeTheGLTakesAsDecoded) {
    ORVANTH_REQUIRE_GL();
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE(c.name);
        FIBITMAP* image = c.make();
        ASSERT_NE(image, nullptr);
        const fs::path path = save(image, c.format, std::string("type ") + c.name + "." + c.extension);
        Texture2D texture;
        ASSERT_TRUE(loadQuietly(texture, path));
        expectTextureHolds(texture, c.expected);
    }
}

TEST(StripLoader, RefusesDoubleAndComplexImages) {
    ORVANTH_REQUIRE_GL();
    for (FREE_IMAGE_TYPE type : {FIT_DOUBLE, FIT_COMPLEX}) {
        SCOPED_TRACE(type);
        FIBITMAP* image = FreeImage_AllocateT(type, kWidth, kHeight);
        ASSERT_NE(image, nullptr);
        const fs::path path = save(image, FIF_TIFF, "refused " + std::to_string(type) + ".tif");
        Texture2D texture;
        EXPECT_FALSE(loadQuietly(texture, path));
        expectNoImage(texture);
    }
}

// Bitmaps of 1 and 4 bits a pixel are palette indices; they arrive as 32-bit colour with opaque alpha.
TEST(StripLoader, ConvertsOneAndFourBitBitmapsTo32Bits) {
    ORVANTH_REQUIRE_GL();
    struct PaletteCase {
        int bpp;
        FREE_IMAGE_FORMAT format;
        const char* file;
        int colours;
    };
    for (const PaletteCase& c : {PaletteCase{1, FIF_PNG, "palette 1.png", 2}, PaletteCase{4, FIF_BMP, "palette 4.bmp", 16}}) {
        SCOPED_TRACE(c.bpp);
        const auto paletteColour = [](int i) { return std::array<int, 3>{16 * i + 5, 250 - 15 * i, 9 * i}; };
        const auto index = [&](int x, int y) { return (x + 2 * y) % c.colours; };
        FIBITMAP* image = FreeImage_Allocate(kWidth, kHeight, c.bpp);
        ASSERT_NE(image, nullptr);
        RGBQUAD* palette = FreeImage_GetPalette(image);
        for (int i = 0; i < c.colours; ++i) {
            const auto rgb = paletteColour(i);
            palette[i].rgbRed = static_cast<BYTE>(rgb[0]);
            palette[i].rgbGreen = static_cast<BYTE>(rgb[1]);
            palette[i].rgbBlue = static_cast<BYTE>(rgb[2]);
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                BYTE i = static_cast<BYTE>(index(x, y));
                FreeImage_SetPixelIndex(image, static_cast<unsigned>(x), static_cast<unsigned>(y), &i);
            }
        }
        const fs::path path = save(image, c.format, c.file);
        Texture2D texture;
        ASSERT_TRUE(loadShoutOutStrip(texture, path.c_str()));
        expectTextureHolds(texture, [&](int x, int y) {
            const auto rgb = paletteColour(index(x, y));
            return std::array<float, 4>{static_cast<float>(rgb[0]) / 255.0f, static_cast<float>(rgb[1]) / 255.0f,
                                        static_cast<float>(rgb[2]) / 255.0f, 1.0f};
        });
    }
}

fs::path writeBytes(const std::string& name, const std::vector<BYTE>& bytes) {
    const fs::path path = fixtureDir() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// A whole PNG of noise in memory, large enough that cutting it leaves the pixel data unfinished.
std::vector<BYTE> noisePng() {
    FIBITMAP* image = FreeImage_Allocate(64, 64, 32);
    std::uint32_t state = 12345;
    for (int y = 0; y < 64; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int i = 0; i < 64 * 4; ++i) {
            state = state * 1664525u + 1013904223u;
            line[i] = static_cast<BYTE>(state >> 24);
        }
    }
    std::vector<BYTE> bytes = fixtures::encodedImage(image, FIF_PNG);
    FreeImage_Unload(image);
    return bytes;
}

TEST(StripLoader, FailsWithoutAnImageOnFilesItCannotDecode) {
    ORVANTH_REQUIRE_GL();
    const std::vector<BYTE> png = noisePng();
    ASSERT_GT(png.size(), 1000u);
    const std::vector<BYTE> text{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', '\n'};
    struct FailureCase {
        const char* what;
        fs::path path;
    };
    const std::vector<FailureCase> cases{
        {"missing file", fixtureDir() / "no such strip.png"},
        {"text under an unknown name", writeBytes("notes.txt", text)},
        {"text under an image name", writeBytes("text.png", text)},
        {"truncated PNG", writeBytes("truncated.png", std::vector<BYTE>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)))},
        {"PNG header only", writeBytes("header.png", std::vector<BYTE>(png.begin(), png.begin() + 33))},
        {"empty file", writeBytes("empty.png", {})},
    };
    fs::remove(cases[0].path);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D texture;
        EXPECT_FALSE(loadShoutOutStrip(texture, c.path.c_str()));
        expectNoImage(texture);
    }
    // The whole noise PNG loads, so the cut is what fails above.
    Texture2D whole;
    EXPECT_TRUE(loadShoutOutStrip(whole, writeBytes("whole.png", png).c_str()));
}

// Each tiny file declaring an enormous image, saved under the strip's own name, is refused before any decoding.
TEST(StripLoader, RefusesFilesThatDeclareMoreThanTheGLOrTheMemoryBoundTakes) {
    ORVANTH_REQUIRE_GL();
    for (const fixtures::OversizedImage& image : fixtures::oversizedImages()) {
        SCOPED_TRACE(image.format);
        const fs::path folder = fixtureDir() / ("oversized " + image.format);
        fs::create_directories(folder);
        const fs::path path = folder / kShoutOutStripFile;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
        Texture2D texture;
        EXPECT_EQ(loadStrip(texture, path.c_str()), StripLoad::TooLarge);
        expectNoImage(texture);
    }
}

// A real grey PNG of width x 1, as the library writes it.
std::vector<BYTE> greyRowPng(int width) {
    FIBITMAP* image = FreeImage_Allocate(width, 1, 8);
    RGBQUAD* palette = FreeImage_GetPalette(image);
    for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
    BYTE* line = FreeImage_GetScanLine(image, 0);
    for (int x = 0; x < width; ++x) line[x] = static_cast<BYTE>(x);
    std::vector<BYTE> bytes = fixtures::encodedImage(image, FIF_PNG);
    FreeImage_Unload(image);
    return bytes;
}

GLint largestTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

TEST(StripLoader, TakesTheGLsLargestSideAndRefusesOnePixelMore) {
    ORVANTH_REQUIRE_GL();
    const GLint side = largestTextureSide();
    ASSERT_GT(side, 0);
    Texture2D largest;
    ASSERT_EQ(loadStrip(largest, writeBytes("largest side.png", greyRowPng(side)).c_str()), StripLoad::Loaded);
    EXPECT_EQ(largest.width(), side);
    EXPECT_EQ(readTextureFloat(largest.name()).width, side);

    Texture2D past;
    EXPECT_EQ(loadStrip(past, writeBytes("past largest side.png", greyRowPng(side + 1)).c_str()), StripLoad::TooLarge);
    expectNoImage(past);
}

// Should an image reach the GL that it cannot take, the load fails and the texture is left without an image, even
// one it held before: the picture must not go on from a texture the GL never filled.
TEST(StripLoader, AnUploadTheGLRefusesFailsAndLeavesNoImage) {
    ORVANTH_REQUIRE_GL();
    const GLint side = largestTextureSide();
    const std::vector<BYTE> bytes = greyRowPng(side + 1);
    // Decided as if the GL took one pixel more, so the upload itself is what fails.
    const DecodedStrip strip = decodeStrip(bytes, kShoutOutStripFile, side + 1);
    ASSERT_EQ(strip.outcome, StripLoad::Loaded);

    Texture2D texture;
    ASSERT_TRUE(loadShoutOutStrip(texture, writeBytes("before refused.png", noisePng()).c_str()));
    ASSERT_EQ(texture.width(), 64);
    EXPECT_EQ(uploadStrip(texture, strip), StripLoad::UploadFailed);
    expectNoImage(texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The scene pass with a program that shows the strip over the whole output, as the demo's shout-out test maps it.
PixelsRGBA8 showStrip(const Texture2D& strip, GLint width, GLint height) {
    const char* show = R"(#version 420
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D sTD2DInputs[1];
void main() { fragColor = texture(sTD2DInputs[0], vUV); }
)";
    const FrameInputs inputs =
        frameInputs(RenderPasses{createRenderPass(show, test::sharedVertexStage(), width, height)}, strip, width, height);
    renderPass(inputs, kScenePass, [] { return 0.0f; });
    return readTextureRGBA8(inputs.passes[kScenePass].colourTexture);
}

TEST(StripLoader, TheStripShowsUprightWithTheFilesTopRowAtTheTopOfTheScreen) {
    ORVANTH_REQUIRE_GL();
    // A 32-bit strip whose upper half is opaque: FreeImage's scanline 0 is the file's bottom row.
    FIBITMAP* image = FreeImage_Allocate(12, 8, 32);
    for (int y = 0; y < 8; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < 12; ++x) line[x * 4 + FI_RGBA_ALPHA] = y >= 4 ? 255 : 0;
    }
    const fs::path path = save(image, FIF_PNG, "upright.png");
    Texture2D strip;
    ASSERT_EQ(setUpStripTexture(strip, path.c_str()), StripLoad::Loaded);
    const PixelsRGBA8 screen = showStrip(strip, 24, 16);
    // Readback rows run from the bottom of the screen: the upper part is opaque, the lower part clear. The outermost
    // rows are left out: there the linear filter blends in the opposite edge, since the strip repeats.
    for (int x = 0; x < 24; ++x) {
        for (int y = 1; y < 6; ++y) EXPECT_EQ(screen.at(x, y, 3), 0) << x << "," << y;
        for (int y = 10; y < 15; ++y) EXPECT_EQ(screen.at(x, y, 3), 255) << x << "," << y;
    }
}

TEST(StripLoader, SetUpGivesLinearFilteringAndRepeatWrapping) {
    ORVANTH_REQUIRE_GL();
    Texture2D strip;
    EXPECT_EQ(setUpStripTexture(strip, (fixtureDir() / "no such strip.png").c_str()), StripLoad::Unreadable);
    test::expectLinearRepeatSampling(strip.name());
    // A strip texture without an image still sits on unit 0 and reads as opaque black.
    const PixelsRGBA8 screen = showStrip(strip, 8, 4);
    for (std::size_t i = 0; i < screen.rgba.size(); ++i) EXPECT_EQ(screen.rgba[i], i % 4 == 3 ? 255 : 0) << i;
}

TEST(Texture, DeletesItsGLTextureWhenDestroyed) {
    ORVANTH_REQUIRE_GL();
    GLuint name = 0;
    {
        Texture2D texture;
        name = texture.name();
        EXPECT_EQ(texture.target(), static_cast<GLenum>(GL_TEXTURE_2D));
        texture.bind();
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
}

}  // namespace
}  // namespace orvanth
