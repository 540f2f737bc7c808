#include "animation/demo_tick.h"

#include <cmath>

namespace orvanth {

float demoTimeOfTick(std::uint32_t elapsedMs) { return static_cast<float>(elapsedMs) * 0.001f; }

std::uint32_t tickAtOrBefore(double milliseconds) {
    return static_cast<std::uint32_t>(std::floor(milliseconds + 1e-6));
}

float demoTimeAtOrBefore(double seconds) { return demoTimeOfTick(tickAtOrBefore(seconds * 1000.0)); }

std::uint32_t firstTickShowing(float t) {
    // The tick nearest t * 1000 is at most a step or two off either way; walk to the first one that is not early.
    std::uint32_t tick = tickAtOrBefore(static_cast<double>(t) * 1000.0);
    while (tick > 0 && demoTimeOfTick(tick - 1) >= t) --tick;
    while (demoTimeOfTick(tick) < t) ++tick;
    return tick;
}

}  // namespace orvanth
