#pragma once
// Wave devices opened by alias and played on SDL audio, the file read as it plays. Everything here runs on the
// thread that sends the commands, except the audio callback, which only touches the playback record of its own
// device, and each device's reading thread (audio/), which only fills that device's read-ahead.
#include <string>
#include <vector>

#include "platform/win32_standin.h"

namespace orvanth::platform {

// Judges the file (relative to the working directory) from its header, starts reading it ahead and opens an audio
// device for it, paused.
MCIERROR openWave(const std::string& file, const std::string& alias);

// Starts or resumes playback and returns at once. With a window, the end of this playback is reported to it.
MCIERROR playWave(const std::string& alias, HWND notifyWindow);

// Stops playback and releases the device; a notification still pending is reported as aborted.
MCIERROR closeWave(const std::string& alias);

// A notification due to a window: MM_MCINOTIFY with flag as wParam and the device id as lParam.
struct WaveNotification {
    HWND window;
    WPARAM flag;
    LPARAM deviceId;
};

// Hands over, once each, the notifications that are due now: playbacks whose last sample has been played and
// closes that aborted a pending notification.
std::vector<WaveNotification> takeDueWaveNotifications();

}  // namespace orvanth::platform
