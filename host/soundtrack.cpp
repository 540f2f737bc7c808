#include "host/soundtrack.h"

namespace orvanth::host {

void startSoundtrack(HWND window) {
    mciSendStringA("open \"soundtrack.wav\" type Waveaudio alias wav", nullptr, 0, nullptr);
    mciSendStringA("play wav notify", nullptr, 0, window);
}

}  // namespace orvanth::host
