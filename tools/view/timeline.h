#pragma once
// The viewer's time: where the playhead is, how keys move it and jump between the script's camera cuts, and the
// window title.
#include <deque>
#include <string>
#include <vector>

#include "animation/camera_cuts.h"
#include "animation/parameter_tracks.h"
#include "tools/view/view_options.h"

namespace orvanth::view {

// The first cut after t, or t when there is none; the last cut before t, or t when there is none.
double nextCut(const std::vector<double>& cuts, double t);
double previousCut(const std::vector<double>& cuts, double t);

// t kept within the script, 0 to 290 s.
double clampToScript(double t);

// The playhead: a time that runs on the wall clock while playing. Times are in seconds; `now` is the wall clock.
class Playhead {
public:
    Playhead(double at, bool playing, double now) : anchorTime_(clampToScript(at)), anchorWall_(now), playing_(playing) {}

    // The time shown at `now`; at the end of the script it stops there.
    double timeAt(double now) const;
    bool playing() const { return playing_; }
    // Whether it has run to the end of the script while playing.
    bool atEnd(double now) const { return playing_ && timeAt(now) >= kScriptEnd; }

    void seek(double t, double now);
    void setPlaying(bool playing, double now);

private:
    double anchorTime_;
    double anchorWall_;
    bool playing_;
};

// Frames per second over the last second's frames (at least the last one), from each frame's own duration.
class FrameRate {
public:
    void add(double seconds);
    double perSecond() const;  // 0 before the first frame

private:
    std::deque<double> durations_;
    double sum_ = 0.0;
};

struct TitleState {
    double time = 0.0;
    bool playing = false;
    int renderWidth = 0;
    int renderHeight = 0;
    int scale = 1;  // the window's sides over the render size's
    double fps = 0.0;
    bool shaderError = false;
    bool capped = false;  // coarser than asked, to keep within the render budget
    std::string scriptProblem = {};  // "FILE:LINE: what" while the script file's last save does not read
};

// "orvanth-view  12.345 s  paused  640x360 (1/2)  4.2 fps", with "  shader error" at the end while a shader text
// does not build; a capped size shows as "(1/6, capped)".
std::string windowTitle(const TitleState& state);

}  // namespace orvanth::view
