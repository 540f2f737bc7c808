/*
 * Decides from plain numbers whether a picture fits, taking for each side the smallest limit that
 * applies to it.
 */
#include "tools/capture/output_size.h"

#include <algorithm>

namespace orvanth::capture {

std::string checkOutputSize(int width, int height, const GlSizeLimits& limits) {
    const int common = std::min(limits.maxTextureSize, limits.maxRenderbufferSize);
    // With textures and renderbuffers up to 16384 and a 16384x8192 viewport, 8192 rows still pass
    // and 8193 do not.
    const int maxWidth = std::min(common, limits.maxViewportWidth);
    const int maxHeight = std::min(common, limits.maxViewportHeight);
    if (width <= maxWidth && height <= maxHeight) return "";
    return "--size " + std::to_string(width) + "x" + std::to_string(height) + " is larger than this GL allows (" +
           std::to_string(maxWidth) + "x" + std::to_string(maxHeight) + " at most)";
}

}  // namespace orvanth::capture
