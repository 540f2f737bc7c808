#pragma once
// Demo time: seconds as a 32-bit float, counted on the millisecond clock from the start time.
#include "platform/win32.h"

namespace orvanth::host {

// The unsigned 32-bit difference (right across the clock's wrap), converted to the nearest float, times 0.001f
// in single precision.
float demoTimeAt(DWORD nowMs, DWORD startMs);

// Demo time now: reads the clock afresh.
float sampleDemoTime(DWORD startMs);

}  // namespace orvanth::host
