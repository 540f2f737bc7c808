#pragma once
// The audio device that wave playback plays on. SDL's device is the one the demo uses; a device that takes samples
// as fast as it is asked to (the fuzzer's, a test's) can take its place, so the whole path from open to the last
// sample runs without waiting for real time.
#include <SDL.h>

namespace orvanth::platform {

struct WaveOutput {
    // Opens a device for `wanted` exactly (its callback and userdata included), paused; 0 when none can be opened.
    SDL_AudioDeviceID (*open)(const SDL_AudioSpec& wanted);
    void (*start)(SDL_AudioDeviceID device);
    // While locked, the device's callback does not run.
    void (*lock)(SDL_AudioDeviceID device);
    void (*unlock)(SDL_AudioDeviceID device);
    // Stops the device; its callback has returned for the last time when this returns.
    void (*close)(SDL_AudioDeviceID device);
    // The device's clock in milliseconds, by which the end of the sound is judged.
    Uint64 (*milliseconds)();
    // A device that plays in real time must never wait on the file; one that does not may wait for the samples
    // to be read, since nothing is played late for it.
    bool realTime;
};

// SDL's audio device; each open device holds a reference on SDL's audio subsystem.
const WaveOutput& sdlWaveOutput();

// The device that wave devices opened from now on play on.
void useWaveOutput(const WaveOutput& output);
const WaveOutput& currentWaveOutput();

}  // namespace orvanth::platform
