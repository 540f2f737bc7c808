// The built greetings strip: six 16:9 cells in a 32-bit image, text only in the alpha channel, with alpha levels
// spread inside the letters, nothing outside them and nothing near the rows that wrap round on screen.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <vector>

#include "data_files.h"
#include "tests/support/paths.h"
#include "tests/support/data_file_generators.h"

namespace orvanth::test {
namespace {

constexpr int cells = 6;

// The alpha of every pixel, rows from the top of the picture.
struct AlphaMap {
    int width = 0, height = 0;
    std::vector<int> alpha;
    int at(int x, int y) const { return alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

struct Strip {
    unsigned bitsPerPixel = 0;
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    AlphaMap map;
};

Strip loadStrip() {
    Strip strip;
    const std::string path = (runDir() / kShoutOutStripFile).string();
    const std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> image(FreeImage_Load(FIF_PNG, path.c_str(), PNG_DEFAULT),
                                                                      &FreeImage_Unload);
    if (!image) return strip;
    strip.bitsPerPixel = FreeImage_GetBPP(image.get());
    strip.type = FreeImage_GetImageType(image.get());
    strip.map.width = static_cast<int>(FreeImage_GetWidth(image.get()));
    strip.map.height = static_cast<int>(FreeImage_GetHeight(image.get()));
    if (strip.bitsPerPixel != 32) return strip;
    for (int y = 0; y < strip.map.height; ++y) {
        const BYTE* row = FreeImage_GetScanLine(image.get(), strip.map.height - 1 - y);
        for (int x = 0; x < strip.map.width; ++x) strip.map.alpha.push_back(row[4 * x + FI_RGBA_ALPHA]);
    }
    return strip;
}

class GreetingsStrip : public testing::Test {
protected:
    static void SetUpTestSuite() { strip_ = std::make_unique<Strip>(loadStrip()); }
    static void TearDownTestSuite() { strip_.reset(); }
    static const Strip& strip() { return *strip_; }
    static const AlphaMap& map() { return strip_->map; }
    static int cellWidth() { return map().width / cells; }

private:
    static inline std::unique_ptr<Strip> strip_;
};

TEST_F(GreetingsStrip, IsA32BitImageOfSixSideBySide16By9Cells) {
    ASSERT_EQ(strip().type, FIT_BITMAP) << "no readable " << kShoutOutStripFile << " in " << runDir();
    EXPECT_EQ(strip().bitsPerPixel, 32u);
    EXPECT_EQ(map().width % cells, 0);
    EXPECT_EQ(cellWidth() * 9, map().height * 16) << map().width << " x " << map().height;
}

TEST_F(GreetingsStrip, EveryCellHoldsItsOwnText) {
    ASSERT_EQ(map().alpha.size(), static_cast<std::size_t>(map().width) * static_cast<std::size_t>(map().height));
    std::array<std::vector<bool>, cells> inked;
    for (int cell = 0; cell < cells; ++cell) {
        int count = 0;
        for (int y = 0; y < map().height; ++y)
            for (int x = 0; x < cellWidth(); ++x) {
                const bool ink = map().at(cell * cellWidth() + x, y) > 0;
                inked[static_cast<std::size_t>(cell)].push_back(ink);
                count += ink ? 1 : 0;
            }
        const double share = static_cast<double>(count) / (cellWidth() * map().height);
        EXPECT_GT(share, 0.02) << "cell " << cell << " has text";
        EXPECT_LT(share, 0.4) << "cell " << cell << " is mostly clear";
    }
    for (std::size_t a = 0; a < cells; ++a)
        for (std::size_t b = a + 1; b < cells; ++b) EXPECT_NE(inked[a], inked[b]) << "cells " << a << " and " << b << " are alike";
}

TEST_F(GreetingsStrip, KeepsTheTopAndBottomRowsAndTheCellSidesClear) {
    ASSERT_FALSE(map().alpha.empty());
    // On screen the picture is shifted down by 4 % of its height and its bottom 4 % wraps round to the top.
    const int band = (map().height * 4 + 99) / 100, side = cellWidth() / 50;
    for (int y = 0; y < map().height; ++y)
        for (int x = 0; x < map().width; ++x) {
            const bool edge = y < band || y >= map().height - band || x % cellWidth() < side || x % cellWidth() >= cellWidth() - side;
            if (edge) {
                ASSERT_EQ(map().at(x, y), 0) << "at (" << x << ", " << y << ")";
            }
        }
}

TEST_F(GreetingsStrip, SpreadsAlphaOverManyLevelsInsideTheLettersSoTheyDissolve) {
    ASSERT_FALSE(map().alpha.empty());
    for (int cell = 0; cell < cells; ++cell) {
        // Inside: the pixel and its eight neighbours all carry ink, so anti-aliased edges do not count.
        std::vector<int> inside;
        for (int y = 1; y + 1 < map().height; ++y)
            for (int x = cell * cellWidth() + 1; x + 1 < (cell + 1) * cellWidth(); ++x) {
                bool surrounded = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) surrounded = surrounded && map().at(x + dx, y + dy) > 0;
                if (surrounded) inside.push_back(map().at(x, y));
            }
        ASSERT_GT(inside.size(), 1000u) << "cell " << cell;
        std::ranges::sort(inside);
        const auto share = [&](double fraction) { return inside[static_cast<std::size_t>(fraction * static_cast<double>(inside.size() - 1))]; };
        EXPECT_GT(std::set<int>(inside.begin(), inside.end()).size(), 150u) << "cell " << cell << ": many levels";
        // A threshold falling steadily from 1 to 0 uncovers the letters at a steady pace: the levels are spread
        // roughly evenly rather than bunched.
        EXPECT_LT(share(0.1), 70) << "cell " << cell;
        EXPECT_NEAR(share(0.5), 140, 35) << "cell " << cell;
        EXPECT_GT(share(0.9), 200) << "cell " << cell;
    }
}

TEST(StripGenerator, WritesTheSameBytesEveryTime) {
    EXPECT_TRUE(regeneratesTheSameBytes("strip", "orvanth-strip", kShoutOutStripFile));
}

}  // namespace
}  // namespace orvanth::test
