// The millisecond clock: free-running, unsigned 32-bit, so it wraps after 2^32 ms (about 49.7 days) like the clock
// the host is written for.
#include "platform/device.h"
#include "platform/win32_standin.h"

DWORD timeGetTime() { return static_cast<DWORD>(orvanth::platform::device::milliseconds()); }
