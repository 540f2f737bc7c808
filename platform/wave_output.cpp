#include "platform/wave_output.h"

namespace orvanth::platform {
namespace {

SDL_AudioDeviceID openSdlDevice(const SDL_AudioSpec& wanted) {
    // A reference per device, so the driver is chosen afresh once all are closed.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    // No changes allowed: SDL converts to whatever the hardware takes, so the samples are handed over as decoded.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

void closeSdlDevice(SDL_AudioDeviceID device) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const WaveOutput kSdl{
    openSdlDevice,
    [](SDL_AudioDeviceID device) { SDL_PauseAudioDevice(device, 0); },
    SDL_LockAudioDevice,
    SDL_UnlockAudioDevice,
    closeSdlDevice,
    SDL_GetTicks64,
    true,
};

const WaveOutput* current = &kSdl;

}  // namespace

const WaveOutput& sdlWaveOutput() { return kSdl; }
void useWaveOutput(const WaveOutput& output) { current = &output; }
const WaveOutput& currentWaveOutput() { return *current; }

}  // namespace orvanth::platform
