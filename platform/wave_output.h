#pragma once
// The audio device that wave playback plays on. The device layer's audio stream is the one the demo uses; a
// device that takes samples as fast as it is asked to (the fuzzer's, a test's) can take its place, so the whole
// path from open to the last sample runs without waiting for real time.
#include <cstdint>
#include <string>

#include "platform/device.h"

namespace orvanth::platform {

struct WaveOutput {
    // Opens a stream for `format` exactly, paused; null (with the reason in `error`) when none can be opened.
    device::AudioStream* (*open)(const device::AudioFormat& format, device::AudioCallback callback, void* userdata,
                                 std::string& error);
    void (*start)(device::AudioStream* stream);
    void (*pause)(device::AudioStream* stream);
    // While locked, the stream's callback does not run.
    void (*lock)(device::AudioStream* stream);
    void (*unlock)(device::AudioStream* stream);
    // Stops the stream; its callback has returned for the last time when this returns.
    void (*close)(device::AudioStream* stream);
    // The device's clock in milliseconds, by which the end of the sound is judged.
    std::uint64_t (*milliseconds)();
    // A device that plays in real time must never wait on the file; one that does not may wait for the samples
    // to be read, since nothing is played late for it.
    bool realTime;
};

// The device layer's audio stream.
const WaveOutput& deviceWaveOutput();

// The device that wave devices opened from now on play on.
void useWaveOutput(const WaveOutput& output);
const WaveOutput& currentWaveOutput();

}  // namespace orvanth::platform
