/*
 * Starts the soundtrack with two MCI command strings, tied together by the alias wav.
 */
#include "host/soundtrack.h"

#include <string>

#include "data_files.h"

namespace orvanth::host {

void startSoundtrack(HWND window) {
    const std::string open = std::string("open \"") + kSoundtrackFile + "\" type Waveaudio alias wav";
    mciSendStringA(open.c_str(), nullptr, 0, nullptr);
    // The notification arrives as MM_MCINOTIFY, on which demoWindowProc quits.
    mciSendStringA("play wav notify", nullptr, 0, window);
}

}  // namespace orvanth::host
