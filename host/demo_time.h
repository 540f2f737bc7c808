#pragma once
// Demo time: seconds as a 32-bit float, counted on the millisecond clock from the start time.
#include "platform/win32.h"

namespace orvanth::host {

// The unsigned 32-bit difference (right across the clock's wrap), as the tools see a tick: demoTimeOfTick.
float demoTimeAt(DWORD nowMs, DWORD startMs);

// Demo time now: reads the clock afresh.
float sampleDemoTime(DWORD startMs);

}  // namespace orvanth::host
