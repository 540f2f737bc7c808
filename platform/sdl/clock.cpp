// The millisecond clock: the system's monotonic time since its start.
#include <chrono>

#include "platform/device.h"

namespace orvanth::platform::device {

std::uint64_t milliseconds() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

}  // namespace orvanth::platform::device
