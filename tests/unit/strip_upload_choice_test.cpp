// The strip upload choice: what it must satisfy for every image type the decoder reports, whatever the switch
// that makes it looks like.
#include <gtest/gtest.h>

#include <random>

#include "render/strip_upload_choice.h"
#include "render/texture.h"

namespace orvanth {
namespace {

using Action = StripUploadChoice::Action;

// What a GL element type holds: whether it is a float, whether it is signed, and its size.
enum class Sample { Unsigned, Signed, Float };

Sample sampleOf(PixelElement element) {
    switch (element) {
        case PixelElement::Short:
        case PixelElement::Int: return Sample::Signed;
        case PixelElement::Float: return Sample::Float;
        default: return Sample::Unsigned;
    }
}

// The decoder's image types as the decoder describes its pixels: channels, bits of one channel and what a channel
// holds. Types whose samples no GL element type holds (or of no known layout) have no channels.
struct ImageType {
    const char* what;
    int imageType;
    unsigned channels;
    unsigned bitsPerChannel;
    Sample sample;
};

const ImageType kImageTypes[] = {
    {"8-bit bitmap", 1, 1, 8, Sample::Unsigned},     {"16-bit bitmap", 1, 2, 8, Sample::Unsigned},
    {"24-bit bitmap", 1, 3, 8, Sample::Unsigned},    {"32-bit bitmap", 1, 4, 8, Sample::Unsigned},
    {"unsigned 16-bit", 2, 1, 16, Sample::Unsigned}, {"signed 16-bit", 3, 1, 16, Sample::Signed},
    {"unsigned 32-bit", 4, 1, 32, Sample::Unsigned}, {"signed 32-bit", 5, 1, 32, Sample::Signed},
    {"float", 6, 1, 32, Sample::Float},              {"RGB 16-bit", 9, 3, 16, Sample::Unsigned},
    {"RGBA 16-bit", 10, 4, 16, Sample::Unsigned},    {"RGB float", 11, 3, 32, Sample::Float},
    {"RGBA float", 12, 4, 32, Sample::Float},
    {"unknown", 0, 0, 8, Sample::Unsigned},          {"double", 7, 0, 64, Sample::Float},
    {"complex", 8, 0, 128, Sample::Float},           {"beyond the table", 13, 0, 32, Sample::Unsigned},
    {"negative type", -1, 0, 32, Sample::Unsigned},
};

// An upload is valid when the GL reads each pixel as the decoder wrote it: as many channels, each of the same size
// and kind. Images the GL cannot read that way are refused.
TEST(StripUploadChoice, UploadsEveryReadableImageTypeAsItsPixelsAreAndRefusesTheOthers) {
    for (const ImageType& image : kImageTypes) {
        SCOPED_TRACE(image.what);
        const unsigned bitsPerPixel = image.channels > 0 ? image.channels * image.bitsPerChannel : image.bitsPerChannel;
        for (unsigned width : {1u, 5u, 640u}) {
            const unsigned lineBytes = bitsPerPixel / 8 * width;
            const StripUploadChoice choice = chooseStripUpload(image.imageType, bitsPerPixel, lineBytes, width);
            if (image.channels == 0) {
                EXPECT_EQ(choice.action, Action::Refuse) << "width " << width;
                continue;
            }
            ASSERT_EQ(choice.action, Action::Upload) << "width " << width;
            EXPECT_EQ(channelCount(choice.format), image.channels);
            EXPECT_EQ(elementBytes(choice.element) * 8, image.bitsPerChannel);
            EXPECT_EQ(sampleOf(choice.element), image.sample);
        }
    }
}

// Bitmaps under 8 bits hold several pixels a byte, which no GL element type reads: they are converted first.
TEST(StripUploadChoice, ConvertsBitmapsUnderEightBitsFirst) {
    for (unsigned bits : {1u, 4u}) {
        for (unsigned width : {1u, 5u, 640u}) {
            EXPECT_EQ(chooseStripUpload(1, bits, (width * bits + 7) / 8, width).action, Action::ConvertTo32Bits)
                << bits << " bits, width " << width;
        }
    }
}

// The format for a channel count reads that many channels; other counts get a format the GL knows, so a wrong
// count ends in a refused upload, never an invalid GL call.
TEST(StripUploadChoice, FormatForChannelsReadsThatManyChannels) {
    for (unsigned n : {1u, 2u, 3u, 4u}) EXPECT_EQ(channelCount(formatForChannels(n)), n);
    for (unsigned n : {0u, 5u, 0xffffffffu}) EXPECT_GT(channelCount(formatForChannels(n)), 0u) << n;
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
