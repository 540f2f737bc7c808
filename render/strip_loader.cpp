#include "render/strip_loader.h"

#include <cstdint>

#include <FreeImage.h>

#include "render/strip_upload_choice.h"

namespace orvanth {

namespace {

// Releases the decoded image on every path out of the loader.
struct DecodedImage {
    FIBITMAP* bitmap;

    explicit DecodedImage(FIBITMAP* b) : bitmap(b) {}
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    ~DecodedImage() {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
    }
};

// Hands the decoder's rows to the GL as they are, bottom row first, without a copy.
bool uploadDecoded(Texture2D& texture, FIBITMAP* bitmap, bool mayConvert) {
    BYTE* const bits = FreeImage_GetBits(bitmap);
    const unsigned width = FreeImage_GetWidth(bitmap);
    const unsigned height = FreeImage_GetHeight(bitmap);
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (bits == nullptr || width == 0 || height == 0) return false;

    const StripUploadChoice choice =
        chooseStripUpload(type, FreeImage_GetBPP(bitmap), FreeImage_GetLine(bitmap), width);
    if (choice.action == StripUploadChoice::Action::ConvertTo32Bits && mayConvert) {
        const DecodedImage converted(FreeImage_ConvertTo32Bits(bitmap));
        return converted.bitmap != nullptr && uploadDecoded(texture, converted.bitmap, false);
    }
    if (choice.action != StripUploadChoice::Action::Upload) return false;

    const auto w = static_cast<GLint>(width);
    const auto h = static_cast<GLint>(height);
    switch (choice.element) {
        case PixelElement::UnsignedByte: texture.upload(w, h, choice.format, bits); break;
        case PixelElement::Short: texture.upload(w, h, choice.format, reinterpret_cast<const std::int16_t*>(bits)); break;
        case PixelElement::UnsignedShort:
            texture.upload(w, h, choice.format, reinterpret_cast<const std::uint16_t*>(bits));
            break;
        case PixelElement::Int: texture.upload(w, h, choice.format, reinterpret_cast<const std::int32_t*>(bits)); break;
        case PixelElement::UnsignedInt:
            texture.upload(w, h, choice.format, reinterpret_cast<const std::uint32_t*>(bits));
            break;
        case PixelElement::Float: texture.upload(w, h, choice.format, reinterpret_cast<const float*>(bits)); break;
    }
    return true;
}

}  // namespace

bool loadShoutOutStrip(Texture2D& texture, const char* fileName) {
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName, 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(fileName);
        if (format == FIF_UNKNOWN) return false;
    }
    if (!FreeImage_FIFSupportsReading(format)) return false;
    const DecodedImage image(FreeImage_Load(format, fileName, 0));
    if (image.bitmap == nullptr) return false;
    return uploadDecoded(texture, image.bitmap, true);
}

bool setUpStripTexture(Texture2D& texture, const char* fileName) {
    texture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return loadShoutOutStrip(texture, fileName);
}

}  // namespace orvanth
