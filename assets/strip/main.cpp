// Draws the greetings strip: six 16:9 cells side by side, the demo's title and then five greetings, as text in
// the alpha channel of a 32-bit PNG. Inside the letters the alpha is spread over many levels by a grainy cloud
// pattern, so lowering the display threshold dissolves the text in instead of switching it on at once.
//   orvanth-strip <output.png>
// The DejaVu font files it draws with were found when the build was configured.
#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/strip/text_coverage.h"

namespace {

constexpr int cellWidth = 640, cellHeight = 360, cells = 6;
// The picture is shown shifted down by 4 % of its height, its bottom rows wrapping round to the top of the screen;
// ink stays clear of both edges, and its block is centred where the screen's middle falls.
constexpr double clearEdge = 0.06;
constexpr double centreRow = 0.46;
constexpr int sideMargin = 40;

struct Greeting {
    const char* small;  // the line above, empty for none
    const char* large;
};

// Cell 0 is the title; the others greet demo groups made up for this production.
constexpr Greeting cellTexts[cells] = {
    {"", "Orvanth I"},
    {"greetings to", "Saltglass Assembly"},
    {"greetings to", "Ninefold Moths"},
    {"greetings to", "The Kettle Bureau"},
    {"greetings to", "Lanternfish Ink"},
    {"greetings to", "Copperfern Collective"},
};

// Repeatable hash of a lattice point to 0..1.
double lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<double>(h & 0xFFFFu) / 65535.0;
}

// Smoothly interpolated lattice values, features about `scale` pixels across.
double cloud(int x, int y, double scale, std::uint32_t seed) {
    const double u = x / scale, v = y / scale;
    const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
    const auto smooth = [](double t) { return t * t * (3.0 - 2.0 * t); };
    const double fx = smooth(u - x0), fy = smooth(v - y0);
    const double top = lattice(x0, y0, seed) + (lattice(x0 + 1, y0, seed) - lattice(x0, y0, seed)) * fx;
    const double bottom = lattice(x0, y0 + 1, seed) + (lattice(x0 + 1, y0 + 1, seed) - lattice(x0, y0 + 1, seed)) * fx;
    return top + (bottom - top) * fy;
}

// The alpha a fully inked pixel gets, 0.1 to 1, for every pixel of the strip (rows from the top): broad clouds,
// finer clouds and single-pixel grain, then spread evenly over that range by rank, so that a steadily falling
// threshold uncovers the text at a steady pace.
std::vector<double> dissolveLevels(int width, int height) {
    std::vector<std::pair<double, std::size_t>> ranked;
    ranked.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ranked.emplace_back(0.5 * cloud(x, y, 22.0, 1) + 0.3 * cloud(x, y, 3.0, 2) + 0.2 * lattice(x, y, 3), ranked.size());
    std::ranges::sort(ranked);
    std::vector<double> levels(ranked.size());
    for (std::size_t rank = 0; rank < ranked.size(); ++rank)
        levels[ranked[rank].second] = 0.1 + 0.9 * static_cast<double>(rank) / static_cast<double>(ranked.size() - 1);
    return levels;
}

// Sets the largest size up to `wanted` at which the text fits the cell's width.
int fittingSize(strip::Font& font, const std::string& text, int wanted) {
    int size = wanted;
    while (size > 8 && font.measure(text, size) > cellWidth - 2 * sideMargin) --size;
    return size;
}

strip::Coverage drawCell(const Greeting& greeting, strip::Font& bold, strip::Font& regular) {
    strip::Coverage cell(cellWidth, cellHeight);
    const int centre = static_cast<int>(centreRow * cellHeight);
    const std::string large = greeting.large, small = greeting.small;
    if (small.empty()) {
        const int size = fittingSize(bold, large, 112);
        bold.draw(cell, large, size, cellWidth / 2, centre + bold.capitalHeight(size) / 2);
        return cell;
    }
    const int smallSize = 34, largeSize = fittingSize(bold, large, 68);
    const int smallCap = regular.capitalHeight(smallSize), largeCap = bold.capitalHeight(largeSize);
    const int gap = largeCap * 2 / 3;
    const int top = centre - (smallCap + gap + largeCap) / 2;
    regular.draw(cell, small, smallSize, cellWidth / 2, top + smallCap);
    bold.draw(cell, large, largeSize, cellWidth / 2, top + smallCap + gap + largeCap);
    return cell;
}

// The layout's promise: no ink near the top and bottom edges or the sides.
void checkClearEdges(const strip::Coverage& cell, int index) {
    const int edgeRows = static_cast<int>(std::ceil(clearEdge * cellHeight));
    for (int y = 0; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x) {
            const bool edge = y < edgeRows || y >= cell.height - edgeRows || x < sideMargin / 2 || x >= cell.width - sideMargin / 2;
            if (edge && cell.at(x, y) > 0.0f)
                throw std::runtime_error("text of cell " + std::to_string(index) + " reaches its edge at (" + std::to_string(x) +
                                         ", " + std::to_string(y) + ")");
        }
}

void writeStrip(const std::vector<strip::Coverage>& drawn, const char* path) {
    FIBITMAP* image = FreeImage_Allocate(cellWidth * cells, cellHeight, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (image == nullptr) throw std::runtime_error("cannot allocate the strip image");
    const std::vector<double> levels = dissolveLevels(cellWidth * cells, cellHeight);
    for (int y = 0; y < cellHeight; ++y) {
        // The library keeps the bottom row first.
        BYTE* row = FreeImage_GetScanLine(image, cellHeight - 1 - y);
        for (int x = 0; x < cellWidth * cells; ++x) {
            const double ink = drawn[static_cast<std::size_t>(x / cellWidth)].at(x % cellWidth, y);
            BYTE* pixel = row + 4 * x;
            pixel[FI_RGBA_RED] = pixel[FI_RGBA_GREEN] = pixel[FI_RGBA_BLUE] = 255;
            const double level = levels[static_cast<std::size_t>(y) * static_cast<std::size_t>(cellWidth * cells) + static_cast<std::size_t>(x)];
            pixel[FI_RGBA_ALPHA] = static_cast<BYTE>(std::lround(255.0 * ink * level));
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, image, path, PNG_DEFAULT) != 0;
    FreeImage_Unload(image);
    if (!saved) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    try {
        strip::Font bold(STRIP_BOLD_FONT), regular(STRIP_REGULAR_FONT);
        std::vector<strip::Coverage> drawn;
        for (int index = 0; index < cells; ++index) {
            drawn.push_back(drawCell(cellTexts[index], bold, regular));
            checkClearEdges(drawn.back(), index);
        }
        FreeImage_Initialise(FALSE);
        writeStrip(drawn, argv[1]);
        FreeImage_DeInitialise();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
