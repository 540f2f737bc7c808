#include "tools/capture/frame_schedule.h"

#include <cmath>
#include <cstdio>

#include "animation/demo_tick.h"

namespace orvanth::capture {

FrameSchedule makeSchedule(double from, double to, int fps) {
    // A start half-way between two frames of the grid counts as the later one, whichever way the product rounds.
    const auto firstIndex = static_cast<std::int64_t>(std::floor(from * fps + 0.5 + 1e-6));
    FrameSchedule schedule{from, to, fps, 0, firstIndex};
    const double frames = (to - from) * fps;
    if (!(frames > 0.0)) return schedule;
    const double whole = std::nearbyint(frames);
    schedule.count = static_cast<std::int64_t>(std::fabs(frames - whole) < 1e-6 ? whole : std::ceil(frames));
    return schedule;
}

double frameTimeExact(const FrameSchedule& schedule, std::int64_t n) {
    return schedule.from + static_cast<double>(n) / schedule.fps;
}

std::uint32_t frameTick(const FrameSchedule& schedule, std::int64_t n) {
    // The offset n / fps in milliseconds is exact whenever the fps divides 1000 n.
    return tickAtOrBefore(schedule.from * 1000.0 + static_cast<double>(n) * 1000.0 / schedule.fps);
}

float frameTime(const FrameSchedule& schedule, std::int64_t n) { return demoTimeOfTick(frameTick(schedule, n)); }

bool inShard(const FrameSchedule& schedule, const Shard& shard, std::int64_t n) {
    return frameIndex(schedule, n) % shard.count == shard.index;
}

std::int64_t frameIndex(const FrameSchedule& schedule, std::int64_t n) { return schedule.firstIndex + n; }

std::string frameFileName(std::int64_t index) {
    char name[40];
    std::snprintf(name, sizeof name, "frame_%06lld.png", static_cast<long long>(index));
    return name;
}

}  // namespace orvanth::capture
