#include "tools/view/soundtrack.h"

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
    // A file that cannot be opened is described as the tools describe every soundtrack.
    const std::string why = tools::soundtrackProblem(file);
    error = why.empty() ? "no audio device can play " + file : "cannot read " + file + ": " + why;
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
