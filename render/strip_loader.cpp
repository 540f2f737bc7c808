#include "render/strip_loader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "render/strip_size_bound.h"

namespace orvanth {

namespace {

// Past this a file is not read at all: no strip within the memory bound needs more, whatever its format.
constexpr std::uint64_t kMaxStripFileBytes = kMaxStripPixelBytes + (std::uint64_t{16} << 20);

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
