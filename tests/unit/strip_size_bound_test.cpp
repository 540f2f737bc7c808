#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/strip_loader.h"
#include "render/strip_size_bound.h"
#include "tests/fixtures/encoded_image.h"
#include "tests/fixtures/oversized_images.h"

namespace orvanth {
namespace {

constexpr std::int64_t kSide = 16384;  // llvmpipe's largest texture side

TEST(StripSizeBound, TakesWhatTheGLAndTheMemoryBoundAllowAndNothingMore) {
    struct Case {
        const char* what;
        std::uint64_t width, height;
        unsigned bpp;
        std::int64_t maxSide;
        bool fits;
    };
    const Case cases[] = {
        {"the demo's strip", 3840, 360, 32, kSide, true},
        {"one pixel", 1, 1, 8, kSide, true},
        {"the largest side, one row", 16384, 1, 32, kSide, true},
        {"one past the largest side, across", 16385, 1, 8, kSide, false},
        {"one past the largest side, down", 1, 16385, 8, kSide, false},
        {"a smaller GL's largest side", 4097, 1, 8, 4096, false},
        {"no width", 0, 5, 32, kSide, false},
        {"no height", 5, 0, 32, kSide, false},
        {"no GL limit known", 5, 5, 32, 0, false},
        {"exactly the memory bound", 16384, 4096, 32, kSide, true},
        {"one row past the memory bound", 16384, 4097, 32, kSide, false},
        {"float RGBA past the memory bound on fewer pixels", 8192, 2049, 128, kSide, false},
        {"1-bit pixels count as their 32-bit copy", 16384, 4097, 1, kSide, false},
        {"60000 square, as the tiny PNG declares", 60000, 60000, 32, kSide, false},
        {"sides far past any product that fits 64 bits", 1ull << 40, 1ull << 40, 128, kSide, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripSizeFits(c.width, c.height, c.bpp, c.maxSide), c.fits) << c.what;
    }
}

std::vector<std::uint8_t> gifBytes(std::initializer_list<std::uint8_t> afterScreen, std::uint8_t screenFlags = 0) {
    std::vector<std::uint8_t> b{'G', 'I', 'F', '8', '9', 'a', 10, 0, 10, 0, screenFlags, 0, 0};
    b.insert(b.end(), afterScreen.begin(), afterScreen.end());
    return b;
}

TEST(StripSizeBound, ReadsTheSizeOfAGifsFirstImage) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::optional<ImageSize> size;
    };
    std::vector<std::uint8_t> withTable = gifBytes({}, 0x81);  // a global table of 4 colours
    withTable.insert(withTable.end(), 12, 0);
    withTable.insert(withTable.end(), {0x2C, 0, 0, 0, 0, 0x34, 0x12, 0x78, 0x56, 0});
    const Case cases[] = {
        {"the image right after the screen", gifBytes({0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0}), ImageSize{3, 2}},
        {"past the global colour table", withTable, ImageSize{0x1234, 0x5678}},
        {"past a comment of two sub-blocks",
         gifBytes({0x21, 0xFE, 2, 'h', 'i', 1, '!', 0, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0}),
         ImageSize{65535, 65535}},
        {"the trailer before any image", gifBytes({0x3B}), std::nullopt},
        {"cut inside the descriptor", gifBytes({0x2C, 0, 0, 0, 0, 3}), std::nullopt},
        {"cut inside an extension", gifBytes({0x21, 0xFE, 200, 'x'}), std::nullopt},
        {"a colour table longer than the file", gifBytes({}, 0x87), std::nullopt},
        {"not a GIF", std::vector<std::uint8_t>{'G', 'I', 'F', '9', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0x2C}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ImageSize> size = gifFirstImageSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.what;
        if (size) {
            EXPECT_EQ(size->width, c.size->width) << c.what;
            EXPECT_EQ(size->height, c.size->height) << c.what;
        }
    }
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(StripSizeBound, PortableAnymapHeaderNumbersMustFitAnInt) {
    struct Case {
        const char* what;
        std::string text;
        bool fit;
    };
    const Case cases[] = {
        {"a grey map", "P5\n640 360\n255\n", true},
        {"nine digits", "P6 999999999 1 65535\n", true},
        {"ten digits in the width", "P6 1000000000 1 255\n", false},
        {"ten digits in the largest value", "P5 4 4 2550000000\n", false},
        {"a comment before a long height", "P2\n# 12345678901234\n4 12345678901\n", false},
        {"a bitmap has no largest value", "P4 8 8 \x99\x99\x99\x99\x99\x99\x99\x99\x99\x99", true},
        {"a float map's scale is no int", "PF\n4 4\n-1.00000000000000\n", true},
        {"not a number where one is due", "P5 x", true},
    };
    for (const Case& c : cases) EXPECT_EQ(portableAnymapNumbersFit(bytesOf(c.text)), c.fit) << c.what;
}

// Found by fuzzing: the decoder reads the width as an int, wraps it, and writes past the image it allocated.
TEST(StripDecode, APortableBitmapWithAWidthPastAnIntIsRefusedBeforeTheDecoderSeesIt) {
    const std::string crash = "P46" + std::string(84, '9') + "0005$6+";
    ASSERT_EQ(crash.size(), 94u);
    EXPECT_EQ(decodeStrip(bytesOf(crash), kShoutOutStripFile, kSide).outcome, StripLoad::Unreadable);
    // The same picture with a width that fits decodes.
    EXPECT_EQ(decodeStrip(bytesOf("P4 16 2 " + std::string(4, '\x5a')), kShoutOutStripFile, kSide).outcome,
              StripLoad::Loaded);
}

// Every format the library recognises by content, declaring an enormous image in a few dozen bytes: refused from
// the header alone, however the bytes are named.
TEST(StripDecode, RefusesTinyFilesThatDeclareEnormousImagesInEveryFormat) {
    for (const fixtures::OversizedImage& image : fixtures::oversizedImages()) {
        SCOPED_TRACE(image.format);
        EXPECT_LT(image.bytes.size(), 200u);
        // Recognised by content (the portable pixmaps all as the family's first member), so the name plays no part.
        std::vector<std::uint8_t> bytes = image.bytes;
        FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size()));
        const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
        FreeImage_CloseMemory(memory);
        const bool portable = image.format == "PGM" || image.format == "PPM" || image.format == "PFM";
        EXPECT_EQ(format, portable && format == FIF_PBM ? FIF_PBM : FreeImage_GetFIFFromFormat(image.format.c_str()));
        const DecodedStrip strip = decodeStrip(image.bytes, kShoutOutStripFile, kSide);
        EXPECT_EQ(strip.outcome, StripLoad::TooLarge);
        EXPECT_EQ(strip.bitmap, nullptr);
    }
}

TEST(StripDecode, AFileWithinTheSidesButPastTheMemoryBoundIsRefused) {
    // 16000 x 16000 RGBA: each side fits the GL, the pixels would take about 1 GB.
    EXPECT_EQ(decodeStrip(fixtures::oversizedPng(16000, 16000), kShoutOutStripFile, kSide).outcome, StripLoad::TooLarge);
    // Within both, the same header gets as far as decoding, which fails on the missing pixels.
    EXPECT_EQ(decodeStrip(fixtures::oversizedPng(64, 64), kShoutOutStripFile, kSide).outcome, StripLoad::Unreadable);
}

// A real GIF, as the library writes it, passes the size check and decodes.
TEST(StripDecode, DecodesAGifWithinTheBound) {
    FIBITMAP* image = FreeImage_Allocate(7, 3, 8);
    ASSERT_NE(image, nullptr);
    const std::vector<std::uint8_t> bytes = fixtures::encodedImage(image, FIF_GIF);
    FreeImage_Unload(image);
    ASSERT_FALSE(bytes.empty());

    const DecodedStrip strip = decodeStrip(bytes, kShoutOutStripFile, kSide);
    ASSERT_EQ(strip.outcome, StripLoad::Loaded);
    EXPECT_EQ(FreeImage_GetWidth(strip.bitmap), 7u);
    EXPECT_EQ(FreeImage_GetHeight(strip.bitmap), 3u);
    // Where the GL takes at most 6 pixels a side, it is refused.
    EXPECT_EQ(decodeStrip(bytes, kShoutOutStripFile, 6).outcome, StripLoad::TooLarge);
}

}  // namespace
}  // namespace orvanth
