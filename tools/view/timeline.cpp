#include "tools/view/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvanth::view {

double nextCut(const std::vector<double>& cuts, double t) {
    // A cut exactly at t is passed over: with cuts at 5 and 9, t = 5 gives 9.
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
    // Must come first: timeAt still needs the old anchor and playing state to keep the time run so
    // far.
    anchorTime_ = timeAt(now);
    anchorWall_ = now;
    playing_ = playing;
}

void FrameRate::add(double seconds) {
    durations_.push_back(seconds);
    sum_ += seconds;
    // Durations of 0.5, 0.5 and 0.5 drop the first, as the other two still fill a second.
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
