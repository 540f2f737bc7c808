#pragma once
// Which frames a span makes and the exact demo time of each: frame n of [from, to) at fps frames a second is at
// from + n / fps, for n = 0 up to but not including (to - from) * fps.
#include <cstdint>
#include <string>

namespace orvanth::capture {

struct FrameSchedule {
    double from = 0.0;
    double to = 0.0;
    int fps = 1;
    std::int64_t count = 0;       // frames in the span
    std::int64_t firstIndex = 0;  // the number in the first frame's file name
};

// The frames of [from, to). A product (to - from) * fps within a millionth of a frame of a whole number counts as
// that number, so decimal spans such as 0.1 to 0.4 at 10 fps give the 3 frames they say.
FrameSchedule makeSchedule(double from, double to, int fps);

// Frame n's time, worked out in double precision and rounded once to the float every pass sees.
double frameTimeExact(const FrameSchedule& schedule, std::int64_t n);
float frameTime(const FrameSchedule& schedule, std::int64_t n);

// File names carry the frame's number on the fps grid (from * fps rounded, plus n), so a run resumed with
// --from at the time where another stopped goes on with the next names.
std::int64_t frameIndex(const FrameSchedule& schedule, std::int64_t n);
std::string frameFileName(std::int64_t index);  // "frame_000090.png"

}  // namespace orvanth::capture
