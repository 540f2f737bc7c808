#include "tools/view/soundtrack.h"

#include "audio/wave_reader.h"
#include "platform/wave_playback.h"
#include "tools/common/data_file.h"

namespace orvanth::view {
namespace {

constexpr const char* kAlias = "orvanth-view-soundtrack";

}  // namespace

Soundtrack::~Soundtrack() {
    if (open_) platform::closeWave(kAlias);
}

bool Soundtrack::open(const std::string& file, std::string& error) {
    open_ = platform::openWave(file, kAlias) == 0;
    if (open_) return true;
    // A file that cannot be opened is described as the tools describe every data file (missing, no regular file,
    // unreadable); the others by what the demo's judgement found.
    const std::string why = tools::dataFileProblem(file);
    const audio::WaveVerdict verdict = why.empty() ? audio::openWaveFile(file).verdict() : audio::WaveVerdict::NotAFile;
    if (!why.empty()) {
        error = "cannot read " + file + ": " + why;
    } else if (verdict != audio::WaveVerdict::Playable) {
        error = "cannot read " + file + ": it " + audio::verdictText(verdict);
    } else {
        error = "no audio device can play " + file;
    }
    return false;
}

// Past the end there is nothing to play (a play there would start the sound again from its beginning).
void Soundtrack::playFrom(double t) {
    if (!open_) return;
    platform::seekWave(kAlias, t);
    if (t < platform::waveLength(kAlias).value_or(0.0)) {
        platform::playWave(kAlias, nullptr);
    } else {
        platform::pauseWave(kAlias);
    }
}

void Soundtrack::pause() {
    if (open_) platform::pauseWave(kAlias);
}

double Soundtrack::position() const { return open_ ? platform::wavePosition(kAlias).value_or(0.0) : 0.0; }

}  // namespace orvanth::view
