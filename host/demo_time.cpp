#include "host/demo_time.h"

namespace orvanth::host {

float demoTimeAt(DWORD nowMs, DWORD startMs) {
    const DWORD elapsed = nowMs - startMs;
    return static_cast<float>(elapsed) * 0.001f;
}

float sampleDemoTime(DWORD startMs) { return demoTimeAt(timeGetTime(), startMs); }

}  // namespace orvanth::host
