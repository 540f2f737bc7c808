// Arbitrary bytes as the soundtrack, through the MCI commands the demo sends: open (which judges the header, starts
// reading ahead and opens a device), play to the end of the sound with a notification, and close. The device is a
// pulled one that takes each buffer as soon as it is asked, so a run never waits on real time.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/wave_playback.h"
#include "platform/win32.h"
#include "tests/fixtures/pulled_wave_output.h"

namespace {

std::string wavePath;
HWND const window = reinterpret_cast<HWND>(0x5A11);

// More buffers than any file the fuzzer writes can fill, with the few after the last sample before it is due.
constexpr int kMostPulls = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/orvanth-wave-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    wavePath = std::string(folder) + "/soundtrack.wav";
    orvanth::fixtures::usePulledWaveOutput(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(wavePath.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const std::string open = "open \"" + wavePath + "\" type waveaudio alias fuzz";
    if (mciSendStringA(open.c_str(), nullptr, 0, nullptr) != 0) return 0;
    if (mciSendStringA("play fuzz notify", nullptr, 0, window) == 0) {
        bool ended = false;
        for (int pull = 0; pull < kMostPulls && !ended && orvanth::fixtures::pullStartedDevices(); ++pull) {
            for (const auto& due : orvanth::platform::takeDueWaveNotifications()) ended |= due.flag == MCI_NOTIFY_SUCCESSFUL;
        }
        if (!ended) std::abort();  // the end of a file's sound must always come
    }
    mciSendStringA("close fuzz", nullptr, 0, nullptr);
    orvanth::platform::takeDueWaveNotifications();
    return 0;
}
