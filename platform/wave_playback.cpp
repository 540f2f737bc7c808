#include "platform/wave_playback.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "audio/wave_reader.h"
#include "audio/wave_stream.h"
#include "platform/wave_output.h"

namespace orvanth::platform {
namespace {

// Device buffers of about 50 ms (the nearest power of two in frames) keep the end notification close to the real
// end of the sound, and closing the device, which waits for the buffer being played, quick.
Uint16 deviceBufferFrames(std::uint32_t rate) {
    const double wanted = rate / 20.0;
    Uint16 frames = 1;
    while (frames < 8192 && frames * 2 - wanted < wanted - frames) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// The file is read this many device buffers ahead of the device (under a second), and the first two are read
// before the open returns, so the device's first buffer is the file's first samples.
constexpr std::size_t kBuffersReadAhead = 16;
constexpr std::size_t kBuffersReadAtOpen = 2;

SDL_AudioFormat sdlFormat(audio::SampleType type) {
    switch (type) {
        case audio::SampleType::U8: return AUDIO_U8;
        case audio::SampleType::S16: return AUDIO_S16SYS;
        case audio::SampleType::S32: return AUDIO_S32SYS;
        case audio::SampleType::F32: return AUDIO_F32SYS;
    }
    return AUDIO_S16SYS;
}

// Shared with the audio callback; the command thread changes it only while the device is locked.
struct Playback {
    std::unique_ptr<audio::WaveStream> stream;
    const WaveOutput* output = nullptr;
    bool playing = false;
    bool finished = false;
    Uint64 lastSampleMilliseconds = 0;  // when the last sample will have been played, on the device's clock
    Uint8 silence = 0;
    double bytesPerMillisecond = 1.0;
    Uint32 bufferMilliseconds = 0;
};

void feedDevice(void* userdata, Uint8* stream, int length) {
    auto& playback = *static_cast<Playback*>(userdata);
    const auto wanted = static_cast<std::size_t>(length);
    std::size_t copied = 0;
    if (playback.playing) {
        if (!playback.output->realTime) playback.stream->waitFor(wanted);
        // What the reading has not brought in yet is played as silence rather than waited for.
        copied = playback.stream->take(std::span(reinterpret_cast<std::byte*>(stream), wanted));
        if (playback.stream->ended()) {
            // The buffer now handed over plays for about its own length after the one the device still holds.
            playback.playing = false;
            playback.finished = true;
            playback.lastSampleMilliseconds = playback.output->milliseconds() + playback.bufferMilliseconds +
                                              static_cast<Uint64>(static_cast<double>(copied) / playback.bytesPerMillisecond);
        }
    }
    std::memset(stream + copied, playback.silence, wanted - copied);
}

// The device closes (and its callback ends) before the playback, and with it the reading, goes.
struct WaveDevice {
    LPARAM id = 0;
    std::unique_ptr<Playback> playback = std::make_unique<Playback>();
    const WaveOutput* output = &currentWaveOutput();
    SDL_AudioDeviceID device = 0;
    HWND notifyWindow = nullptr;
    WaveDevice() = default;
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;
    ~WaveDevice() {
        if (device != 0) output->close(device);
    }
};

struct WaveDevices {
    std::map<std::string, std::unique_ptr<WaveDevice>> byAlias;
    std::vector<WaveNotification> interrupted;  // superseded or aborted requests, reported at the next poll
    LPARAM lastId = 0;
    // Devices still open at the end of the process close here, each waiting for the buffer it is playing. Nothing
    // here talks to the display: at exit it may be gone.
};

WaveDevices& devices() {
    static WaveDevices all;
    return all;
}

}  // namespace

MCIERROR openWave(const std::string& file, const std::string& alias) {
    auto& all = devices();
    if (all.byAlias.contains(alias)) return MCIERR_DUPLICATE_ALIAS;

    // Only the header is read here: what playing the file would cost is judged from it, and past the limits, cut
    // short or in an encoding not decoded, the file counts as unplayable.
    audio::WaveReader reader = audio::openWaveFile(file);
    if (reader.verdict() == audio::WaveVerdict::NotAFile) return MCIERR_FILE_NOT_FOUND;
    if (reader.verdict() != audio::WaveVerdict::Playable) return MCIERR_INVALID_FILE;

    auto wave = std::make_unique<WaveDevice>();
    Playback& playback = *wave->playback;
    const audio::SampleLayout layout = reader.layout();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(layout.rate);
    wanted.format = sdlFormat(layout.type);
    wanted.channels = static_cast<Uint8>(layout.channels);
    wanted.samples = deviceBufferFrames(layout.rate);
    wanted.callback = feedDevice;
    wanted.userdata = &playback;
    const std::size_t bufferBytes = std::size_t{wanted.samples} * layout.frameBytes();
    playback.output = wave->output;
    playback.silence = layout.type == audio::SampleType::U8 ? 0x80 : 0;
    playback.bytesPerMillisecond = static_cast<double>(layout.frameBytes()) * layout.rate / 1000.0;
    playback.bufferMilliseconds = static_cast<Uint32>(wanted.samples * 1000u / layout.rate);
    playback.stream = std::make_unique<audio::WaveStream>(std::move(reader), kBuffersReadAhead * bufferBytes);
    playback.stream->waitFor(kBuffersReadAtOpen * bufferBytes);

    wave->device = wave->output->open(wanted);
    if (wave->device == 0) return MCIERR_HARDWARE;

    wave->id = ++all.lastId;
    all.byAlias.emplace(alias, std::move(wave));
    return 0;
}

MCIERROR playWave(const std::string& alias, HWND notifyWindow) {
    auto& all = devices();
    const auto found = all.byAlias.find(alias);
    if (found == all.byAlias.end()) return MCIERR_INVALID_DEVICE_NAME;
    WaveDevice& wave = *found->second;
    wave.output->lock(wave.device);
    Playback& playback = *wave.playback;
    // Played to its end, it plays again from the start.
    if (playback.finished || playback.stream->ended()) playback.stream->seek(0);
    playback.finished = false;
    playback.playing = true;
    // A new request to be told replaces an older one, which is then reported as superseded.
    if (notifyWindow != nullptr && wave.notifyWindow != nullptr)
        all.interrupted.push_back({wave.notifyWindow, MCI_NOTIFY_SUPERSEDED, wave.id});
    if (notifyWindow != nullptr) wave.notifyWindow = notifyWindow;
    wave.output->unlock(wave.device);
    wave.output->start(wave.device);
    return 0;
}

MCIERROR closeWave(const std::string& alias) {
    auto& all = devices();
    const auto found = all.byAlias.find(alias);
    if (found == all.byAlias.end()) return MCIERR_INVALID_DEVICE_NAME;
    const WaveDevice& wave = *found->second;
    if (wave.notifyWindow != nullptr) all.interrupted.push_back({wave.notifyWindow, MCI_NOTIFY_ABORTED, wave.id});
    all.byAlias.erase(found);
    return 0;
}

std::vector<WaveNotification> takeDueWaveNotifications() {
    auto& all = devices();
    std::vector<WaveNotification> due = std::move(all.interrupted);
    all.interrupted.clear();
    for (auto& [alias, wave] : all.byAlias) {
        if (wave->notifyWindow == nullptr) continue;
        wave->output->lock(wave->device);
        const bool ended =
            wave->playback->finished && wave->output->milliseconds() >= wave->playback->lastSampleMilliseconds;
        wave->output->unlock(wave->device);
        if (ended) {
            due.push_back({wave->notifyWindow, MCI_NOTIFY_SUCCESSFUL, wave->id});
            wave->notifyWindow = nullptr;
        }
    }
    return due;
}

}  // namespace orvanth::platform
