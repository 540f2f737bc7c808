// The message pump calls this on the host thread, so the end of a playback reaches the window's queue from the
// thread that reads it.
#include "platform/internal.h"
#include "platform/wave_playback.h"
#include "platform/win32_standin.h"

namespace orvanth::platform {

void pollWavePlayback() {
    for (const WaveNotification& due : takeDueWaveNotifications())
        PostMessageA(due.window, MM_MCINOTIFY, due.flag, due.deviceId);
}

}  // namespace orvanth::platform
