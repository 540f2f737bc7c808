// Arbitrary bytes as the soundtrack, through the MCI commands the demo sends: open (which decodes the file and
// opens an audio device) and close. SDL plays on its dummy driver, so nothing is heard and no device is needed.
// Each close waits for SDL's audio thread to finish sleeping through one device buffer, which bounds the speed.
#include <SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/win32.h"

namespace {

std::string wavePath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char folder[] = "/tmp/orvanth-wave-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    wavePath = std::string(folder) + "/soundtrack.wav";
    // Held for the whole run, so each open does not start SDL's audio afresh.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(wavePath.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::string open = "open \"" + wavePath + "\" type waveaudio alias fuzz";
    if (mciSendStringA(open.c_str(), nullptr, 0, nullptr) == 0) mciSendStringA("close fuzz", nullptr, 0, nullptr);
    return 0;
}
