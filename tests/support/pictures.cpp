#include "tests/support/pictures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tools/common/png_image.h"

namespace orvanth::test {

std::filesystem::path writeStripFixture(const std::filesystem::path& file) {
    FIBITMAP* image = FreeImage_Allocate(48, 8, 32);
    for (int y = 0; y < 8; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < 48; ++x, line += 4) {
            const int cell = x / 8;
            line[FI_RGBA_RED] = line[FI_RGBA_GREEN] = line[FI_RGBA_BLUE] = 255;
            line[FI_RGBA_ALPHA] = ((x % 8 + y + cell) % 4 == 0) ? 255 : 0;
        }
    }
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, image, file.c_str(), 0));
    FreeImage_Unload(image);
    return file;
}

std::optional<PixelsRGBA8> readPng(const std::filesystem::path& file) { return tools::readPng(file.string()); }

int largestDifference(const PixelsRGBA8& a, const PixelsRGBA8& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        largest = std::max(largest, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    }
    return largest;
}

}  // namespace orvanth::test
