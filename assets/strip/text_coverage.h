#pragma once
// Anti-aliased text drawn with FreeType into a coverage map: one float per pixel, 0 where there is no ink and 1
// where a glyph covers the pixel fully; rows from the top.
#include <string>
#include <vector>

namespace strip {

struct Coverage {
    int width = 0, height = 0;
    std::vector<float> values;  // width × height, row 0 at the top
    Coverage(int w, int h) : width(w), height(h), values(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0.0f) {}
    float& at(int x, int y) { return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
    float at(int x, int y) const { return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// One font file opened at a time; fails with a message naming the file when FreeType cannot read it.
class Font {
public:
    explicit Font(const std::string& path);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // Width in pixels of the text set at the given pixel size, kerning included.
    int measure(const std::string& text, int pixelSize);

    // Draws the text centred on centreX with its baseline at baselineY.
    void draw(Coverage& target, const std::string& text, int pixelSize, int centreX, int baselineY);

    // Distance from the baseline to the top of the tallest capital, at the given size.
    int capitalHeight(int pixelSize);

private:
    struct Library;
    Library* library_;
};

}  // namespace strip
