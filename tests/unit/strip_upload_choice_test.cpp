#include <gtest/gtest.h>

#include <random>

#include "render/strip_upload_choice.h"
#include "render/texture.h"

namespace orvanth {
namespace {

using Action = StripUploadChoice::Action;

struct ChoiceCase {
    const char* what;
    int imageType;
    unsigned bitsPerPixel;
    unsigned bytesPerPixel;
    Action action;
    PixelElement element;
    GLenum format;
};

// One row per image type of the decoder, with the row layouts it produces for them.
const ChoiceCase kCases[] = {
    {"unknown", 0, 8, 1, Action::Refuse, PixelElement::UnsignedByte, GL_NONE},
    {"1-bit bitmap", 1, 1, 0, Action::ConvertTo32Bits, PixelElement::UnsignedByte, GL_NONE},
    {"4-bit bitmap", 1, 4, 0, Action::ConvertTo32Bits, PixelElement::UnsignedByte, GL_NONE},
    {"8-bit bitmap", 1, 8, 1, Action::Upload, PixelElement::UnsignedByte, GL_RED},
    {"16-bit bitmap", 1, 16, 2, Action::Upload, PixelElement::UnsignedByte, GL_RG},
    {"24-bit bitmap", 1, 24, 3, Action::Upload, PixelElement::UnsignedByte, GL_RGB},
    {"32-bit bitmap", 1, 32, 4, Action::Upload, PixelElement::UnsignedByte, GL_RGBA},
    {"unsigned 16-bit", 2, 16, 2, Action::Upload, PixelElement::UnsignedShort, GL_RED},
    {"signed 16-bit", 3, 16, 2, Action::Upload, PixelElement::Short, GL_RED},
    {"unsigned 32-bit", 4, 32, 4, Action::Upload, PixelElement::UnsignedInt, GL_RED},
    {"signed 32-bit", 5, 32, 4, Action::Upload, PixelElement::Int, GL_RED},
    {"float", 6, 32, 4, Action::Upload, PixelElement::Float, GL_RED},
    {"double", 7, 64, 8, Action::Refuse, PixelElement::UnsignedByte, GL_NONE},
    {"complex", 8, 128, 16, Action::Refuse, PixelElement::UnsignedByte, GL_NONE},
    {"RGB 16-bit", 9, 48, 6, Action::Upload, PixelElement::UnsignedShort, GL_RGB},
    {"RGBA 16-bit", 10, 64, 8, Action::Upload, PixelElement::UnsignedShort, GL_RGBA},
    {"RGB float", 11, 96, 12, Action::Upload, PixelElement::Float, GL_RGB},
    {"RGBA float", 12, 128, 16, Action::Upload, PixelElement::Float, GL_RGBA},
    {"beyond the table", 13, 32, 4, Action::Refuse, PixelElement::UnsignedByte, GL_NONE},
    {"negative type", -1, 32, 4, Action::Refuse, PixelElement::UnsignedByte, GL_NONE},
};

TEST(StripUploadChoice, FollowsTheImageTypeTable) {
    for (const ChoiceCase& c : kCases) {
        SCOPED_TRACE(c.what);
        for (unsigned width : {1u, 5u, 640u}) {
            // 1- and 4-bit rows hold several pixels a byte: the line length rounds up.
            const unsigned lineBytes = c.bytesPerPixel > 0 ? c.bytesPerPixel * width : (width * c.bitsPerPixel + 7) / 8;
            const StripUploadChoice choice = chooseStripUpload(c.imageType, c.bitsPerPixel, lineBytes, width);
            EXPECT_EQ(choice.action, c.action) << "width " << width;
            if (c.action != Action::Upload) continue;
            EXPECT_EQ(choice.element, c.element);
            EXPECT_EQ(choice.format, c.format);
        }
    }
}

TEST(StripUploadChoice, FormatForChannelsGivesRgbaForEveryOtherCount) {
    EXPECT_EQ(formatForChannels(1), static_cast<GLenum>(GL_RED));
    EXPECT_EQ(formatForChannels(2), static_cast<GLenum>(GL_RG));
    EXPECT_EQ(formatForChannels(3), static_cast<GLenum>(GL_RGB));
    for (unsigned n : {0u, 4u, 5u, 0xffffffffu}) EXPECT_EQ(formatForChannels(n), static_cast<GLenum>(GL_RGBA)) << n;
}

TEST(StripUploadChoice, RefusesAZeroWidth) {
    EXPECT_EQ(chooseStripUpload(1, 32, 0, 0).action, Action::Refuse);
}

// Whatever the decoder reports, an upload is only chosen when the GL reads no more of a row than it holds, and
// conversion is only asked for bitmaps under 8 bits.
TEST(StripUploadChoice, NeverReadsBeyondTheRowForAnyLayout) {
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> type(-2, 15);
    std::uniform_int_distribution<unsigned> bits(0, 130);
    std::uniform_int_distribution<unsigned> width(0, 70);
    std::uniform_int_distribution<unsigned> bytesPerPixel(0, 20);
    std::uniform_int_distribution<unsigned> padding(0, 3);
    for (int i = 0; i < 200000; ++i) {
        const unsigned w = width(random);
        const unsigned line = w * bytesPerPixel(random) + padding(random);
        const int t = type(random);
        const unsigned b = bits(random);
        const StripUploadChoice choice = chooseStripUpload(t, b, line, w);
        if (choice.action == Action::ConvertTo32Bits) {
            ASSERT_EQ(t, 1);
            ASSERT_LT(b, 8u);
        } else if (choice.action == Action::Upload) {
            ASSERT_GT(w, 0u);
            const unsigned pixelBytes = channelCount(choice.format) * elementBytes(choice.element);
            ASSERT_GT(pixelBytes, 0u);
            ASSERT_LE(pixelBytes * w, line) << "type " << t << " bits " << b << " line " << line << " width " << w;
        }
    }
}

}  // namespace
}  // namespace orvanth
