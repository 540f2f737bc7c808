#include "tools/capture/soundtrack_length.h"

#include "audio/wave_reader.h"
#include "tools/common/data_file.h"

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
        case audio::WaveVerdict::Unreadable: {
            // Why it cannot be read in the words the tools use for every data file: missing, no regular file, ...
            const std::string why = tools::dataFileProblem(file);
            return "cannot read the soundtrack " + file + (why.empty() ? "" : ": " + why);
        }
        default: return "the soundtrack " + file + " " + audio::verdictText(verdict);
    }
}

}  // namespace orvanth::capture
