/*
 * Turns a decoded image's type and row layout into one answer: upload with an element type and a
 * format, convert to 32 bits first, or refuse. chooseStripUpload works out the bytes of a pixel
 * from the row length, picks the pair by image type, then has channelCount and elementBytes
 * confirm that the pair accounts for exactly those bytes. The answer depends on the arguments
 * alone; no state is kept and no GL function is called.
 */
#include "render/strip_upload_choice.h"

namespace orvanth {

namespace {

// The decoder's image types, by value.
enum ImageType : int {
    kUnknown = 0,
    kBitmap = 1,
    kUint16 = 2,
    kInt16 = 3,
    kUint32 = 4,
    kInt32 = 5,
    kFloat = 6,
    kDouble = 7,
    kComplex = 8,
    kRgb16 = 9,
    kRgba16 = 10,
    kRgbFloat = 11,
    kRgbaFloat = 12,
};

StripUploadChoice upload(PixelElement element, GLenum format) {
    return {StripUploadChoice::Action::Upload, element, format};
}

}  // namespace

StripUploadChoice chooseStripUpload(int imageType, unsigned bitsPerPixel, unsigned lineBytes, unsigned width) {
    // Returns before the division below; a default choice is a refusal.
    if (width == 0) return {};
    const unsigned bytesPerPixel = lineBytes / width;
    StripUploadChoice choice;
    switch (imageType) {
        case kBitmap:
            // Under 8 bits a pixel is less than a byte: the quotient is 0 and would ask the GL for four bytes.
            if (bitsPerPixel < 8) return {StripUploadChoice::Action::ConvertTo32Bits};
            choice = upload(PixelElement::UnsignedByte, formatForChannels(bytesPerPixel));
            break;
        // A 16-bit row of 200 bytes for 100 pixels has 2 bytes a pixel, so 2 / 2 = 1 channel and
        // GL_RED.
        case kUint16: choice = upload(PixelElement::UnsignedShort, formatForChannels(bytesPerPixel / 2)); break;
        case kInt16: choice = upload(PixelElement::Short, formatForChannels(bytesPerPixel / 2)); break;
        case kUint32: choice = upload(PixelElement::UnsignedInt, formatForChannels(bytesPerPixel / 4)); break;
        case kInt32: choice = upload(PixelElement::Int, formatForChannels(bytesPerPixel / 4)); break;
        case kFloat: choice = upload(PixelElement::Float, formatForChannels(bytesPerPixel / 4)); break;
        case kRgb16: choice = upload(PixelElement::UnsignedShort, GL_RGB); break;
        case kRgba16: choice = upload(PixelElement::UnsignedShort, GL_RGBA); break;
        case kRgbFloat: choice = upload(PixelElement::Float, GL_RGB); break;
        case kRgbaFloat: choice = upload(PixelElement::Float, GL_RGBA); break;
        default: return {};  // unknown, double, complex and anything else
    }
    // The GL reads width x channels x element bytes per row: never more than the decoder's row holds.
    if (channelCount(choice.format) * elementBytes(choice.element) != bytesPerPixel) return {};
    return choice;
}

unsigned elementBytes(PixelElement element) {
    switch (element) {
        case PixelElement::UnsignedByte: return 1;
        case PixelElement::Short:
        case PixelElement::UnsignedShort: return 2;
        case PixelElement::Int:
        case PixelElement::UnsignedInt:
        case PixelElement::Float: return 4;
    }
    return 0;
}

GLenum formatForChannels(unsigned channels) {
    switch (channels) {
        case 1: return GL_RED;
        case 2: return GL_RG;
        case 3: return GL_RGB;
        // Counts of 0 or above 4 land here too, and the byte check in chooseStripUpload then
        // refuses them: a bitmap with 5 bytes a pixel gets GL_RGBA, whose 4 x 1 bytes are not 5.
        default: return GL_RGBA;
    }
}

unsigned channelCount(GLenum format) {
    switch (format) {
        case GL_RED: return 1;
        case GL_RG: return 2;
        case GL_RGB: return 3;
        case GL_RGBA: return 4;
        // With 0 channels the product in the byte check is 0, which matches no pixel of a byte or
        // more.
        default: return 0;
    }
}

}  // namespace orvanth
