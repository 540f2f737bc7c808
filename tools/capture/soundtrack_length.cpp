#include "tools/capture/soundtrack_length.h"

#include "audio/wave_reader.h"

namespace orvanth::capture {

std::optional<double> soundtrackSeconds(const std::string& file) {
    // Only the header is read, with the bounds the demo applies.
    const audio::WaveReader reader = audio::openWaveFile(file);
    if (reader.verdict() != audio::WaveVerdict::Playable) return std::nullopt;
    return reader.seconds();
}

}  // namespace orvanth::capture
