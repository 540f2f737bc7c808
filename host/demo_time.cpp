/*
 * Turns millisecond clock readings into demo seconds by unsigned subtraction.
 */
#include "host/demo_time.h"

#include "animation/demo_tick.h"

namespace orvanth::host {

float demoTimeAt(DWORD nowMs, DWORD startMs) {
    // A start of 4294967291 and a now of 5 give 10.
    const DWORD elapsed = nowMs - startMs;
    return demoTimeOfTick(static_cast<std::uint32_t>(elapsed));
}

float sampleDemoTime(DWORD startMs) { return demoTimeAt(timeGetTime(), startMs); }

}  // namespace orvanth::host
