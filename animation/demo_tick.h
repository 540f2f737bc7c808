#pragma once
// Demo time from the millisecond clock: the one conversion the demo and the tools share, so a frame captured at
// a given millisecond shows exactly what the demo shows at that tick.
#include <cstdint>

namespace orvanth {

// `elapsedMs` converted to the nearest float, then multiplied by 0.001f in single precision. The result is
// never exactly a whole key time: 46 000 ms gives one float step above 46.
float demoTimeOfTick(std::uint32_t elapsedMs);

}  // namespace orvanth
