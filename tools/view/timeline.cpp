#include "tools/view/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "animation/demo_tick.h"

namespace orvanth::view {

namespace {

// Keys closer than this are a step pair: the value jumps. A frame is 1/60 s, a step 2^-16 s.
constexpr float kStepPairGap = 0.001f;

}  // namespace

std::vector<double> cameraCutTimes(const std::array<ParameterTrack, kTrackCount>& tracks) {
    std::vector<double> cuts;
    for (const ParameterTrack& track : tracks) {
        if (std::strcmp(track.name, "ro") != 0 && std::strcmp(track.name, "ta") != 0) continue;
        const int row = track.componentCount + 1;
        for (int k = 1; k < track.keyCount; ++k) {
            const float* before = track.keys + (k - 1) * row;
            const float* key = track.keys + k * row;
            if (key[0] - before[0] >= kStepPairGap) continue;
            if (std::equal(key + 1, key + row, before + 1)) continue;  // a held value, not a jump
            cuts.push_back(key[0]);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

std::vector<double> cutLandingTimes(const std::vector<double>& cuts) {
    std::vector<double> landings;
    for (const double cut : cuts) landings.push_back(firstTickShowing(static_cast<float>(cut)) / 1000.0);
    return landings;
}

double nextCut(const std::vector<double>& cuts, double t) {
    const auto next = std::upper_bound(cuts.begin(), cuts.end(), t);
    return next == cuts.end() ? t : *next;
}

double previousCut(const std::vector<double>& cuts, double t) {
    const auto next = std::lower_bound(cuts.begin(), cuts.end(), t);
    return next == cuts.begin() ? t : *std::prev(next);
}

double clampToScript(double t) { return std::clamp(t, 0.0, kScriptEnd); }

double Playhead::timeAt(double now) const {
    return playing_ ? clampToScript(anchorTime_ + (now - anchorWall_)) : anchorTime_;
}

void Playhead::seek(double t, double now) {
    anchorTime_ = clampToScript(t);
    anchorWall_ = now;
}

void Playhead::setPlaying(bool playing, double now) {
    anchorTime_ = timeAt(now);
    anchorWall_ = now;
    playing_ = playing;
}

void FrameRate::add(double seconds) {
    durations_.push_back(seconds);
    sum_ += seconds;
    while (durations_.size() > 1 && sum_ - durations_.front() >= 1.0) {
        sum_ -= durations_.front();
        durations_.pop_front();
    }
}

double FrameRate::perSecond() const {
    return durations_.empty() || sum_ <= 0.0 ? 0.0 : static_cast<double>(durations_.size()) / sum_;
}

std::string windowTitle(const TitleState& state) {
    char text[160];
    std::snprintf(text, sizeof text, "orvanth-view  %.3f s  %s  %dx%d (1/%d%s)  %.1f fps%s", state.time,
                  state.playing ? "playing" : "paused", state.renderWidth, state.renderHeight, state.scale,
                  state.capped ? ", capped" : "", state.fps, state.shaderError ? "  shader error" : "");
    if (state.scriptProblem.empty()) return text;
    return std::string(text) + "  " + state.scriptProblem;
}

}  // namespace orvanth::view
