/*
 * Turns text into ink by letting FreeType render each glyph to a grey bitmap and merging those
 * bitmaps into a coverage map. Measuring, finding the capital height and drawing share one layout
 * walk and differ only in the visitor they pass. The walk sets the pixel size on the shared face
 * each time, so calls at different sizes can come in any order.
 */
#include "assets/strip/text_coverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace strip {

struct Font::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The destructor does not run when a constructor throws, so a failed open releases the library
// here first.
Font::Font(const std::string& path) : library_(new Library) {
    if (FT_Init_FreeType(&library_->library) != 0 || FT_New_Face(library_->library, path.c_str(), 0, &library_->face) != 0) {
        if (library_->library != nullptr) FT_Done_FreeType(library_->library);
        delete library_;
        throw std::runtime_error("cannot read the font " + path);
    }
}

Font::~Font() {
    // The face belongs to the library, so it has to go first.
    FT_Done_Face(library_->face);
    FT_Done_FreeType(library_->library);
    delete library_;
}

namespace {

// Walks the text's glyphs at a size, handing each rendered glyph and its pen position to the visitor.
template <typename Visit>
void layOut(FT_Face face, const std::string& text, int pixelSize, Visit&& visit) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    long pen = 0;  // 26.6 fixed point
    FT_UInt previous = 0;
    for (unsigned char c : text) {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (previous != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
            pen += kerning.x;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) continue;
        visit(face->glyph, static_cast<int>(pen >> 6));
        pen += face->glyph->advance.x;
        previous = index;
    }
    // A last call without a glyph reports the end of the pen's path, so trailing spaces count
    // towards the width.
    visit(nullptr, static_cast<int>(pen >> 6));
}

}  // namespace

int Font::measure(const std::string& text, int pixelSize) {
    int width = 0;
    layOut(library_->face, text, pixelSize, [&](FT_GlyphSlot glyph, int pen) {
        // Ink can reach past the pen's final position, so the wider of the two counts.
        if (glyph == nullptr) width = std::max(width, pen);
        else width = std::max(width, pen + glyph->bitmap_left + static_cast<int>(glyph->bitmap.width));
    });
    return width;
}

int Font::capitalHeight(int pixelSize) {
    int height = 0;
    layOut(library_->face, "HOTX", pixelSize, [&](FT_GlyphSlot glyph, int) {
        if (glyph != nullptr) height = std::max(height, glyph->bitmap_top);
    });
    return height;
}

void Font::draw(Coverage& target, const std::string& text, int pixelSize, int centreX, int baselineY) {
    const int left = centreX - measure(text, pixelSize) / 2;
    layOut(library_->face, text, pixelSize, [&](FT_GlyphSlot glyph, int pen) {
        if (glyph == nullptr) return;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const int x = left + pen + glyph->bitmap_left + static_cast<int>(column);
                // bitmap_top counts upwards from the baseline while rows count downwards: baseline
                // 200 and top 30 put the first row at 170.
                const int y = baselineY - glyph->bitmap_top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= target.width || y >= target.height) continue;
                const float ink = static_cast<float>(bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]) / 255.0f;
                // Keeping the larger value stops a neighbour's empty or faint pixels from erasing
                // ink where glyph boxes overlap.
                target.at(x, y) = std::max(target.at(x, y), ink);
            }
        }
    });
}

}  // namespace strip
