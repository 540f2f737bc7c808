#include "platform/wave_output.h"

namespace orvanth::platform {
namespace {

const WaveOutput kDevice{
    device::openAudioStream,   device::startAudioStream, device::pauseAudioStream, device::lockAudioStream,
    device::unlockAudioStream, device::closeAudioStream, device::milliseconds,     true,
};

const WaveOutput* current = &kDevice;

}  // namespace

const WaveOutput& deviceWaveOutput() { return kDevice; }
void useWaveOutput(const WaveOutput& output) { current = &output; }
const WaveOutput& currentWaveOutput() { return *current; }

}  // namespace orvanth::platform
