// The soundtrack's start: time from the demo's start time (taken just before the soundtrack is opened) to the first
// samples handed to the audio device, and the peak memory of a process that opens and starts it. Two ways:
//   streamed    the demo's wave device today (mciSendStringA open and play): the header is read, a read-ahead of a
//               few buffers fills, the device starts and takes the file's first samples;
//   whole-file  the way it was done before, kept here to compare: the whole file decoded (SDL_LoadWAV), then the
//               device opened and started.
// Each measurement runs in a fresh child process (SDL's audio started afresh each time, as in the demo), the two
// ways interleaved; the figures are the minimum over the rounds (and the median). Wall time and the process's CPU
// time from the start time to the first samples; the child's peak resident memory.
// With --cold the file's pages are dropped from the page cache before each measurement (posix_fadvise), so the
// file comes from the disk as on a first start.
//   bench_soundtrack_start_bench [--rounds N] [--soundtrack FILE] [--cold]     (SDL_AUDIODRIVER: dummy unless set)
#include <SDL.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_reader.h"
#include "data_files.h"
#include "platform/wave_output.h"
#include "platform/win32.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double wallMs = -1.0;  // start time to the first samples handed to the device
    double cpuMs = -1.0;   // the process's CPU time over the same stretch
};

double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    const auto microseconds = static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return seconds * 1000.0 + microseconds / 1000.0;
}

// Set by the device's callback the first time it is called after the device was started.
std::atomic<bool> started{false};
std::atomic<bool> firstSamplesHanded{false};
Clock::time_point firstSamplesAt;
double firstSamplesCpuMs = 0.0;

void noteFirstSamples() {
    if (!started || firstSamplesHanded) return;
    firstSamplesAt = Clock::now();
    firstSamplesCpuMs = processCpuMs();
    firstSamplesHanded = true;
}

Figures waitForFirstSamples(Clock::time_point start, double startCpuMs) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!firstSamplesHanded && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!firstSamplesHanded) return {};
    return {std::chrono::duration<double, std::milli>(firstSamplesAt - start).count(), firstSamplesCpuMs - startCpuMs};
}

// The demo's wave device on the device layer's audio stream, with the callback watched.
orvanth::platform::device::AudioCallback playbackCallback = nullptr;

void watchedCallback(void* userdata, std::span<std::byte> samples) {
    playbackCallback(userdata, samples);
    noteFirstSamples();
}

orvanth::platform::device::AudioStream* openWatched(const orvanth::platform::device::AudioFormat& format,
                                                    orvanth::platform::device::AudioCallback callback, void* userdata,
                                                    std::string& error) {
    playbackCallback = callback;
    return orvanth::platform::deviceWaveOutput().open(format, watchedCallback, userdata, error);
}

void startWatched(orvanth::platform::device::AudioStream* stream) {
    started = true;
    orvanth::platform::deviceWaveOutput().start(stream);
}

Figures streamed(const std::string& file) {
    const orvanth::platform::WaveOutput& device = orvanth::platform::deviceWaveOutput();
    static const orvanth::platform::WaveOutput watched{openWatched,   startWatched, device.pause,        device.lock,
                                                        device.unlock, device.close, device.milliseconds, true};
    orvanth::platform::useWaveOutput(watched);
    const std::string open = "open \"" + file + "\" type waveaudio alias soundtrack";
    const double startCpu = processCpuMs();
    const auto start = Clock::now();  // the demo's start time
    if (mciSendStringA(open.c_str(), nullptr, 0, nullptr) != 0) return {};
    if (mciSendStringA("play soundtrack", nullptr, 0, nullptr) != 0) return {};
    const Figures figures = waitForFirstSamples(start, startCpu);
    mciSendStringA("close soundtrack", nullptr, 0, nullptr);
    return figures;
}

// The whole-file way, as the wave device did it before: the header judged, the file decoded, the device opened.
struct Decoded {
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    Uint32 position = 0;
};

void decodedCallback(void* userdata, Uint8* stream, int length) {
    auto& decoded = *static_cast<Decoded*>(userdata);
    const Uint32 copied = std::min(static_cast<Uint32>(length), decoded.length - decoded.position);
    std::memcpy(stream, decoded.bytes + decoded.position, copied);
    std::memset(stream + copied, 0, static_cast<std::size_t>(length) - copied);
    decoded.position += copied;
    noteFirstSamples();
}

Figures wholeFile(const std::string& file) {
    Decoded decoded;
    const double startCpu = processCpuMs();
    const auto start = Clock::now();
    if (orvanth::audio::openWaveFile(file).verdict() != orvanth::audio::WaveVerdict::Playable) return {};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
    SDL_AudioSpec spec{};
    if (SDL_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, &spec, &decoded.bytes, &decoded.length) == nullptr) return {};
    spec.samples = 2048;
    spec.callback = decodedCallback;
    spec.userdata = &decoded;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device == 0) return {};
    started = true;
    SDL_PauseAudioDevice(device, 0);
    const Figures figures = waitForFirstSamples(start, startCpu);
    SDL_CloseAudioDevice(device);
    SDL_FreeWAV(decoded.bytes);
    return figures;
}

struct Measured {
    Figures figures;
    double peakMiB = -1.0;
};

// Drops the file's pages from the page cache (written pages are left alone by the kernel).
void dropFromPageCache(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

bool cold = false;

// Runs one way in a child process; its figures come back through a pipe, its peak memory from the kernel.
template <typename Way>
Measured inChild(Way way, const std::string& file) {
    if (cold) dropFromPageCache(file);
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Figures figures = way(file);
        if (write(channel[1], &figures, sizeof figures) != sizeof figures) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    Measured measured;
    if (read(channel[0], &measured.figures, sizeof measured.figures) != sizeof measured.figures) measured.figures = {};
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    measured.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return measured;
}

double minimum(std::vector<double> values) { return values.empty() ? -1.0 : *std::min_element(values.begin(), values.end()); }
double median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> wall, cpu, peak;
    int failed = 0;
    void add(const Measured& m) {
        if (m.figures.wallMs < 0) {
            ++failed;
            return;
        }
        wall.push_back(m.figures.wallMs);
        cpu.push_back(m.figures.cpuMs);
        peak.push_back(m.peakMiB);
    }
    void print(const char* name) const {
        std::printf("%-10s  start to first samples: min %7.2f ms, median %7.2f ms | CPU min %7.2f ms | peak memory "
                    "min %6.1f MiB | failed %d\n",
                    name, minimum(wall), median(wall), minimum(cpu), minimum(peak), failed);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    std::string file = orvanth::kSoundtrackFile;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0) cold = true;
        if (i + 1 < argc && std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[++i]));
        if (i + 1 < argc && std::strcmp(argv[i], "--soundtrack") == 0) file = argv[++i];
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::printf("soundtrack %s%s, %d rounds, audio driver %s, load average at start:", file.c_str(),
                cold ? " (dropped from the page cache each time)" : "", rounds, std::getenv("SDL_AUDIODRIVER"));
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, load) != nullptr) std::printf(" %s", text);
        std::fclose(load);
    }
    Series streamedSeries, wholeSeries;
    for (int round = 0; round < rounds; ++round) {
        streamedSeries.add(inChild(streamed, file));
        wholeSeries.add(inChild(wholeFile, file));
    }
    streamedSeries.print("streamed");
    wholeSeries.print("whole-file");
    return 0;
}
