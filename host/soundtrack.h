#pragma once
// The soundtrack: opened and started once; its end comes back to the window as a notification.
#include "platform/win32.h"

namespace orvanth::host {

// Opens the soundtrack (kSoundtrackFile) from the working directory and starts it, asking for a notification to
// the window when playback ends. Neither command's result is examined: without the file the demo runs silent.
void startSoundtrack(HWND window);

}  // namespace orvanth::host
