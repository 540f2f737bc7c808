#include "render/strip_loader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "render/strip_size_bound.h"

// The decoder's side of the strip loader: everything short of the GL, so that the suites without GL and the fuzzer
// reach it alone.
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

}  // namespace orvanth
