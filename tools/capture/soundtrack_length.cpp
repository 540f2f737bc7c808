#include "tools/capture/soundtrack_length.h"

#include "audio/wave_reader.h"

namespace orvanth::capture {

std::optional<double> soundtrackSeconds(const std::string& file) {
    // Only the header is read, with the bounds the demo applies.
    const audio::WaveReader reader = audio::openWaveFile(file);
    if (reader.verdict() != audio::WaveVerdict::Playable) return std::nullopt;
    return reader.seconds();
}

std::string soundtrackProblem(const std::string& file) {
    const audio::WaveVerdict verdict = audio::openWaveFile(file).verdict();
    switch (verdict) {
        case audio::WaveVerdict::Playable: return "";
        case audio::WaveVerdict::NotAFile:
        case audio::WaveVerdict::Unreadable: return "cannot read the soundtrack " + file;
        default: return "the soundtrack " + file + " " + audio::verdictText(verdict);
    }
}

}  // namespace orvanth::capture
