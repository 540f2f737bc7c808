#pragma once
// Which GL upload a decoded image gets, from the decoder's image type and row layout alone (no GL, no decoder), so
// the choice can be tested and fuzzed on its own.
#include <epoxy/gl.h>

namespace orvanth {

enum class PixelElement { UnsignedByte, Short, UnsignedShort, Int, UnsignedInt, Float };

struct StripUploadChoice {
    enum class Action { Upload, ConvertTo32Bits, Refuse };
    Action action = Action::Refuse;
    PixelElement element = PixelElement::UnsignedByte;  // meaningful for Upload
    GLenum format = GL_NONE;                            // meaningful for Upload
};

// `imageType` is the decoder's image type (0 unknown, 1 bitmap, ... 12 RGBA float); `lineBytes` the unpadded length
// of one row. Bitmaps under 8 bits per pixel are to be converted to 32 bits first; an upload is only chosen when it
// reads exactly the bytes of each row.
StripUploadChoice chooseStripUpload(int imageType, unsigned bitsPerPixel, unsigned lineBytes, unsigned width);

unsigned elementBytes(PixelElement element);
unsigned channelCount(GLenum format);

// 1 gives GL_RED, 2 GL_RG, 3 GL_RGB, every other count GL_RGBA.
GLenum formatForChannels(unsigned channels);

}  // namespace orvanth
