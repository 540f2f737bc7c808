// The strip loader's decisions on arbitrary bytes, as if saved under the strip's name: the same function the file
// loader calls once it has read the file. The GL upload is left out (no context here); its choice is checked
// against the decoded image.
#include <FreeImage.h>

#include <cstdint>
#include <cstdlib>
#include <span>

#include "render/strip_loader.h"
#include "render/strip_size_bound.h"

namespace {

constexpr std::int64_t kLargestSide = 16384;

void quiet(FREE_IMAGE_FORMAT, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FreeImage_SetOutputMessage(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvanth;
    const DecodedStrip strip = decodeStrip(std::span(data, size), kShoutOutStripFile, kLargestSide);
    if (strip.outcome != StripLoad::Loaded) {
        if (strip.bitmap != nullptr) std::abort();
        return 0;
    }
    // What would go to the GL: within the bound, and the rows the upload reads lie inside the decoded image.
    FIBITMAP* image = strip.bitmap;
    const unsigned width = FreeImage_GetWidth(image);
    const unsigned height = FreeImage_GetHeight(image);
    if (!stripSizeFits(width, height, FreeImage_GetBPP(image), kLargestSide)) std::abort();
    if (strip.choice.action != StripUploadChoice::Action::Upload || FreeImage_GetBits(image) == nullptr) std::abort();
    const unsigned rowBytes = width * channelCount(strip.choice.format) * elementBytes(strip.choice.element);
    if (rowBytes > FreeImage_GetPitch(image)) std::abort();
    // Touch the last byte the upload would read, so a short buffer shows as a fault here.
    const BYTE* bits = FreeImage_GetBits(image);
    volatile BYTE last = bits[static_cast<std::size_t>(FreeImage_GetPitch(image)) * (height - 1) + rowBytes - 1];
    (void)last;
    return 0;
}
