// The millisecond clock: free-running, unsigned 32-bit, counting from the system's start, so it wraps after
// 2^32 ms (about 49.7 days) like the clock the host is written for.
#include <chrono>

#include "platform/win32_standin.h"

DWORD timeGetTime() {
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    return static_cast<DWORD>(static_cast<unsigned long long>(milliseconds));
}
