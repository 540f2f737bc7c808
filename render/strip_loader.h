#pragma once
// The shout-out strip: six greeting cells side by side in one image file, greetings in the alpha channel.
#include <cstdint>
#include <span>

#include <FreeImage.h>

#include "data_files.h"  // generated: kShoutOutStripFile
#include "render/strip_upload_choice.h"
#include "render/texture.h"

namespace orvanth {

// How a strip load ended; anything but Loaded leaves the texture without an image, with width and height 0.
enum class StripLoad {
    Loaded,
    Unreadable,    // missing, not a regular file, not an image the library reads, empty, or of a type the GL cannot take
    TooLarge,      // larger than the GL's largest texture or than the strip's memory bound (render/strip_size_bound.h)
    UploadFailed,  // decoded, but the GL refused the upload
};

// Decodes the image file and uploads it into `texture` as the image library hands it over, bottom row first.
// Returns false, leaving the texture without an image, whenever loadStrip says anything but Loaded. Nothing is
// reported.
bool loadShoutOutStrip(Texture2D& texture, const char* fileName = kShoutOutStripFile);

// The same load, saying how it ended.
StripLoad loadStrip(Texture2D& texture, const char* fileName = kShoutOutStripFile);

// The start-up path of the strip texture: linear filtering, repeat wrapping, then the load.
StripLoad setUpStripTexture(Texture2D& texture, const char* fileName = kShoutOutStripFile);

// A decoded image ready for the GL, or the reason there is none. Owns the decoder's image.
struct DecodedStrip {
    StripLoad outcome = StripLoad::Unreadable;
    FIBITMAP* bitmap = nullptr;  // set only when outcome is Loaded
    StripUploadChoice choice;    // an Upload choice when outcome is Loaded

    DecodedStrip() = default;
    DecodedStrip(const DecodedStrip&) = delete;
    DecodedStrip& operator=(const DecodedStrip&) = delete;
    DecodedStrip(DecodedStrip&& other) noexcept;
    DecodedStrip& operator=(DecodedStrip&& other) noexcept;
    ~DecodedStrip();
};

// Every decision of the loader short of the GL, on the file's bytes: the format from the content, else from
// `fileName`'s extension; the size from the header alone, refused past `maxSide` a side or the memory bound before
// any pixel is decoded; then the decode and the upload choice. The file loader reads the file and calls this.
DecodedStrip decodeStrip(std::span<const std::uint8_t> bytes, const char* fileName, std::int64_t maxSide);

// Hands a Loaded strip's rows to the GL as they are, bottom row first, without a copy. UploadFailed, with the
// texture left without an image, when the GL reports an error for it.
StripLoad uploadStrip(Texture2D& texture, const DecodedStrip& strip);

}  // namespace orvanth
