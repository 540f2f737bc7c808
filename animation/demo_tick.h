#pragma once
// Demo time from the millisecond clock: the one conversion the demo and the tools share, so a frame captured at
// a given millisecond shows exactly what the demo shows at that tick.
#include <cstdint>

namespace orvanth {

// `elapsedMs` converted to the nearest float, then multiplied by 0.001f in single precision. The result is
// never exactly a whole key time: 46 000 ms gives one float step above 46.
float demoTimeOfTick(std::uint32_t elapsedMs);

// The whole millisecond at or before `milliseconds`; a time within a millionth of a millisecond of a whole one
// counts as that one, so a decimal such as 9.3 s gives 9300 however its double rounds.
std::uint32_t tickAtOrBefore(double milliseconds);

// What the demo shows for a time in seconds: the demo time of the tick at or before it.
float demoTimeAtOrBefore(double seconds);

// The first tick whose demo time is `t` or later: where the demo first shows what the script has from `t` on
// (a camera cut keyed a float step after a whole second shows one tick later).
std::uint32_t firstTickShowing(float t);

}  // namespace orvanth
