#pragma once
// The shout-out strip: six greeting cells side by side in one image file, greetings in the alpha channel.
#include "render/texture.h"

namespace orvanth {

inline constexpr const char* kShoutOutStripFile = "Texture_ShoutOut_Orvanth demo.png";

// Decodes the image file and uploads it into `texture` as the image library hands it over, bottom row first.
// Returns false, leaving the texture without an image, when the file is missing, not a readable image, empty, or
// of an element type the GL cannot take (double, complex). Nothing is reported.
bool loadShoutOutStrip(Texture2D& texture, const char* fileName = kShoutOutStripFile);

// The start-up path of the strip texture: linear filtering, repeat wrapping, then the load. Returns the load result.
bool setUpStripTexture(Texture2D& texture, const char* fileName = kShoutOutStripFile);

}  // namespace orvanth
