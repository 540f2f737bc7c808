#include "tools/capture/soundtrack_length.h"

#include <SDL.h>

namespace orvanth::capture {

std::optional<double> soundtrackSeconds(const std::string& file) {
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 bytes = 0;
    // The same decoder that plays it in the demo.
    if (SDL_LoadWAV(file.c_str(), &spec, &samples, &bytes) == nullptr) return std::nullopt;
    SDL_FreeWAV(samples);
    const Uint32 frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8u * spec.channels;
    if (frameBytes == 0 || spec.freq <= 0) return std::nullopt;
    return static_cast<double>(bytes / frameBytes) / spec.freq;
}

}  // namespace orvanth::capture
