#pragma once
// Wave devices opened by alias and played on the device layer's audio stream, the file read as it plays (or,
// where the platform plays the file by itself, handed to it). The demo reaches them by MCI command strings, the
// viewer directly. Everything here runs on the thread that sends the commands, except the audio callback, which
// only touches the playback record of its own device, and each device's reading thread (audio/), which only
// fills that device's read-ahead.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/wave_reader.h"
#include "platform/win32_standin.h"

namespace orvanth::platform {

// Judges the file (relative to the working directory) from its header, starts reading it ahead and opens an audio
// device for it, paused. A header the disk holds back is waited for as long as `keepWaiting` says, within a limit.
MCIERROR openWave(const std::string& file, const std::string& alias, const audio::KeepWaiting& keepWaiting = {});

// Starts or resumes playback and returns at once. With a window, the end of this playback is reported to it.
MCIERROR playWave(const std::string& alias, HWND notifyWindow);

// Stops playing, keeping the place.
MCIERROR pauseWave(const std::string& alias);

// Moves the place to `seconds` into the sound (past its end: the end), the read-ahead with it; playing or paused,
// it stays so. A play at the end plays from the start, as after playing to the end. Not where the platform plays
// the file by itself.
MCIERROR seekWave(const std::string& alias, double seconds);

// Where the next sample the device takes stands, in seconds into the sound; none for an unknown alias.
std::optional<double> wavePosition(const std::string& alias);

// How long the sound lasts, in seconds; none for an unknown alias or a sound the platform plays by itself.
std::optional<double> waveLength(const std::string& alias);

// The frame `seconds` into a sound of `frames` frames at `rate`: within 0 and the end.
std::uint64_t frameAt(double seconds, std::uint32_t rate, std::uint64_t frames);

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
