#pragma once
// Whether an output size fits the GL's limits, decided from the limits alone (they are read from the GL elsewhere).
#include <string>

namespace orvanth::capture {

// The largest target sizes a GL takes.
struct GlSizeLimits {
    int maxTextureSize = 0;
    int maxViewportWidth = 0;
    int maxViewportHeight = 0;
    int maxRenderbufferSize = 0;
};

// "" when a width x height output fits all the limits; otherwise one line that says the largest size that fits.
std::string checkOutputSize(int width, int height, const GlSizeLimits& limits);

}  // namespace orvanth::capture
