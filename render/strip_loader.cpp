#include "render/strip_loader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "render/strip_size_bound.h"

namespace orvanth {

DecodedStrip::DecodedStrip(DecodedStrip&& other) noexcept
    : outcome(other.outcome), bitmap(std::exchange(other.bitmap, nullptr)), choice(other.choice) {}

DecodedStrip& DecodedStrip::operator=(DecodedStrip&& other) noexcept {
    if (this != &other) {
        if (bitmap != nullptr) FreeImage_Unload(bitmap);
        outcome = other.outcome;
        bitmap = std::exchange(other.bitmap, nullptr);
        choice = other.choice;
    }
    return *this;
}

DecodedStrip::~DecodedStrip() {
    if (bitmap != nullptr) FreeImage_Unload(bitmap);
}

namespace {

// Past this a file is not read at all: no strip within the memory bound needs more, whatever its format.
constexpr std::uint64_t kMaxStripFileBytes = kMaxStripPixelBytes + (std::uint64_t{16} << 20);

// The bytes of the decoder's in-memory stream, released on every path.
struct MemoryStream {
    FIMEMORY* stream;
    explicit MemoryStream(std::span<const std::uint8_t> bytes)
        // The stream only reads; the decoder's interface takes the bytes as writable all the same.
        : stream(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) {}
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() {
        if (stream != nullptr) FreeImage_CloseMemory(stream);
    }
};

DecodedStrip outcomeOnly(StripLoad outcome) {
    DecodedStrip strip;
    strip.outcome = outcome;
    return strip;
}

bool fits(FIBITMAP* bitmap, std::int64_t maxSide) {
    return stripSizeFits(FreeImage_GetWidth(bitmap), FreeImage_GetHeight(bitmap), FreeImage_GetBPP(bitmap), maxSide);
}

bool isPortableAnymap(FREE_IMAGE_FORMAT format) {
    switch (format) {
        case FIF_PBM: case FIF_PBMRAW: case FIF_PGM: case FIF_PGMRAW: case FIF_PPM: case FIF_PPMRAW: case FIF_PFM:
            return true;
        default: return false;
    }
}

// The size from the header alone, where the decoder can read it so; GIF files are measured here instead.
StripLoad checkSizeBeforeDecoding(FREE_IMAGE_FORMAT format, const MemoryStream& memory,
                                  std::span<const std::uint8_t> bytes, std::int64_t maxSide) {
    if (format == FIF_GIF) {
        const std::optional<ImageSize> size = gifFirstImageSize(bytes);
        if (!size) return StripLoad::Unreadable;
        return stripSizeFits(size->width, size->height, 8, maxSide) ? StripLoad::Loaded : StripLoad::TooLarge;
    }
    if (isPortableAnymap(format) && !portableAnymapNumbersFit(bytes)) return StripLoad::Unreadable;
    // A decoder that cannot stop after the header would decode the whole image, however large it declares itself.
    if (!FreeImage_FIFSupportsNoPixels(format)) return StripLoad::Unreadable;
    FreeImage_SeekMemory(memory.stream, 0, SEEK_SET);
    FIBITMAP* header = FreeImage_LoadFromMemory(format, memory.stream, FIF_LOAD_NOPIXELS);
    if (header == nullptr) return StripLoad::Unreadable;
    const bool sizeFits = fits(header, maxSide);
    FreeImage_Unload(header);
    return sizeFits ? StripLoad::Loaded : StripLoad::TooLarge;
}

// The GL's choice for the decoded image; bitmaps under 8 bits a pixel are converted to 32 bits first.
DecodedStrip chooseUpload(FIBITMAP* decoded) {
    DecodedStrip strip;
    strip.bitmap = decoded;
    const unsigned width = FreeImage_GetWidth(decoded);
    if (FreeImage_GetBits(decoded) == nullptr || width == 0 || FreeImage_GetHeight(decoded) == 0) return strip;
    strip.choice = chooseStripUpload(FreeImage_GetImageType(decoded), FreeImage_GetBPP(decoded),
                                     FreeImage_GetLine(decoded), width);
    if (strip.choice.action == StripUploadChoice::Action::ConvertTo32Bits) {
        FIBITMAP* converted = FreeImage_ConvertTo32Bits(decoded);
        if (converted == nullptr) return strip;
        FreeImage_Unload(std::exchange(strip.bitmap, converted));
        strip.choice = chooseStripUpload(FreeImage_GetImageType(converted), FreeImage_GetBPP(converted),
                                         FreeImage_GetLine(converted), width);
    }
    if (strip.choice.action == StripUploadChoice::Action::Upload) strip.outcome = StripLoad::Loaded;
    return strip;
}

template <typename Element>
void uploadAs(Texture2D& texture, const DecodedStrip& strip) {
    texture.upload(static_cast<GLint>(FreeImage_GetWidth(strip.bitmap)),
                   static_cast<GLint>(FreeImage_GetHeight(strip.bitmap)), strip.choice.format,
                   reinterpret_cast<const Element*>(FreeImage_GetBits(strip.bitmap)));
}

}  // namespace

StripLoad uploadStrip(Texture2D& texture, const DecodedStrip& strip) {
    while (glGetError() != GL_NO_ERROR) {
    }  // errors left by earlier calls are not the upload's
    switch (strip.choice.element) {
        case PixelElement::UnsignedByte: uploadAs<std::uint8_t>(texture, strip); break;
        case PixelElement::Short: uploadAs<std::int16_t>(texture, strip); break;
        case PixelElement::UnsignedShort: uploadAs<std::uint16_t>(texture, strip); break;
        case PixelElement::Int: uploadAs<std::int32_t>(texture, strip); break;
        case PixelElement::UnsignedInt: uploadAs<std::uint32_t>(texture, strip); break;
        case PixelElement::Float: uploadAs<float>(texture, strip); break;
    }
    if (glGetError() == GL_NO_ERROR) return StripLoad::Loaded;
    // The refused image leaves no level behind, and the texture says it holds none.
    while (glGetError() != GL_NO_ERROR) {
    }
    texture.upload(0, 0, GL_RGBA, static_cast<const std::uint8_t*>(nullptr));
    return StripLoad::UploadFailed;
}

namespace {

// The whole file, or nothing when it cannot be read or is past any strip's size. Only a regular file is opened:
// the open of a FIFO waits for a writer that may never come, and a device has no end to read to.
std::optional<std::vector<std::uint8_t>> readStripFile(const char* fileName, StripLoad& failure) {
    failure = StripLoad::Unreadable;
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error)) return std::nullopt;
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    if (!file) return std::nullopt;
    const std::streamoff size = file.tellg();
    if (size < 0) return std::nullopt;
    if (static_cast<std::uint64_t>(size) > kMaxStripFileBytes) {
        failure = StripLoad::TooLarge;
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return std::nullopt;
    return bytes;
}

}  // namespace

DecodedStrip decodeStrip(std::span<const std::uint8_t> bytes, const char* fileName, std::int64_t maxSide) {
    if (bytes.empty()) return outcomeOnly(StripLoad::Unreadable);
    const MemoryStream memory(bytes);
    if (memory.stream == nullptr) return outcomeOnly(StripLoad::Unreadable);
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.stream, 0);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(fileName);
        if (format == FIF_UNKNOWN) return outcomeOnly(StripLoad::Unreadable);
    }
    if (!FreeImage_FIFSupportsReading(format)) return outcomeOnly(StripLoad::Unreadable);

    if (const StripLoad sized = checkSizeBeforeDecoding(format, memory, bytes, maxSide); sized != StripLoad::Loaded)
        return outcomeOnly(sized);

    FreeImage_SeekMemory(memory.stream, 0, SEEK_SET);
    FIBITMAP* decoded = FreeImage_LoadFromMemory(format, memory.stream, 0);
    if (decoded == nullptr) return outcomeOnly(StripLoad::Unreadable);
    // The header may have promised less than the decoder made.
    if (!fits(decoded, maxSide)) {
        FreeImage_Unload(decoded);
        return outcomeOnly(StripLoad::TooLarge);
    }
    return chooseUpload(decoded);
}

StripLoad loadStrip(Texture2D& texture, const char* fileName) {
    StripLoad failure = StripLoad::Unreadable;
    const std::optional<std::vector<std::uint8_t>> bytes = readStripFile(fileName, failure);
    if (!bytes) return failure;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const DecodedStrip strip = decodeStrip(*bytes, fileName, maxSide);
    if (strip.outcome != StripLoad::Loaded) return strip.outcome;
    return uploadStrip(texture, strip);
}

bool loadShoutOutStrip(Texture2D& texture, const char* fileName) {
    return loadStrip(texture, fileName) == StripLoad::Loaded;
}

StripLoad setUpStripTexture(Texture2D& texture, const char* fileName) {
    texture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    texture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return loadStrip(texture, fileName);
}

}  // namespace orvanth
