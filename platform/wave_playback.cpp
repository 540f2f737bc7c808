#include "platform/wave_playback.h"

#include <SDL.h>

#include <map>
#include <memory>

#include "audio/wave_reader.h"
#include "platform/standin_private.h"
#include "platform/wave_feed.h"
#include "platform/wave_output.h"

namespace orvanth::platform {
namespace {

SDL_AudioFormat sdlFormat(audio::SampleType type) {
    switch (type) {
        case audio::SampleType::U8: return AUDIO_U8;
        case audio::SampleType::S16: return AUDIO_S16SYS;
        case audio::SampleType::S32: return AUDIO_S32SYS;
        case audio::SampleType::F32: return AUDIO_F32SYS;
    }
    return AUDIO_S16SYS;
}

// The audio callback: the device's next buffer, on the device's clock.
struct Playback {
    std::unique_ptr<WaveFeed> feed;
    const WaveOutput* output = nullptr;
};

void feedDevice(void* userdata, Uint8* stream, int length) {
    auto& playback = *static_cast<Playback*>(userdata);
    fillDeviceBuffer(*playback.feed, std::span(reinterpret_cast<std::byte*>(stream), static_cast<std::size_t>(length)),
                     playback.output->milliseconds());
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
    // Devices still open at the end of the process close here, each waiting for the buffer it is playing; the
    // windows leave the screen first, so that none stays on it while the process winds down.
    ~WaveDevices() { hideAllWindows(); }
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
    audio::WaveReader reader = openSoundtrack(file);
    if (reader.verdict() == audio::WaveVerdict::NotAFile) return MCIERR_FILE_NOT_FOUND;
    if (reader.verdict() != audio::WaveVerdict::Playable) return MCIERR_INVALID_FILE;

    auto wave = std::make_unique<WaveDevice>();
    Playback& playback = *wave->playback;
    const audio::SampleLayout layout = reader.layout();
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(layout.rate);
    wanted.format = sdlFormat(layout.type);
    wanted.channels = static_cast<Uint8>(layout.channels);
    wanted.samples = feedSizes(layout).bufferFrames;
    wanted.callback = feedDevice;
    wanted.userdata = &playback;
    playback.output = wave->output;
    playback.feed = startWaveFeed(std::move(reader), wave->output->realTime);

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
    playWaveFeed(*playback.feed, wave.output->milliseconds());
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
        const bool ended = waveFeedEnded(*wave->playback->feed, wave->output->milliseconds());
        wave->output->unlock(wave->device);
        if (ended) {
            due.push_back({wave->notifyWindow, MCI_NOTIFY_SUCCESSFUL, wave->id});
            wave->notifyWindow = nullptr;
        }
    }
    return due;
}

}  // namespace orvanth::platform
