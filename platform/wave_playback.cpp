#include "platform/wave_playback.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "audio/wave_reader.h"
#include "audio/wave_stream.h"
#include "platform/wave_feed.h"
#include "platform/wave_output.h"

namespace orvanth::platform {
namespace {

device::SampleType deviceType(audio::SampleType type) {
    switch (type) {
        case audio::SampleType::U8: return device::SampleType::U8;
        case audio::SampleType::S16: return device::SampleType::S16;
        case audio::SampleType::S32: return device::SampleType::S32;
        case audio::SampleType::F32: return device::SampleType::F32;
    }
    return device::SampleType::S16;
}

constexpr std::chrono::milliseconds kLongestWaitAfterSeek{250};

// The audio callback: the device's next buffer, on the device's clock.
struct Playback {
    std::unique_ptr<WaveFeed> feed;
    const WaveOutput* output = nullptr;
    std::size_t readAtOpenBytes = 0;
};

void feedDevice(void* userdata, std::span<std::byte> out) {
    auto& playback = *static_cast<Playback*>(userdata);
    fillDeviceBuffer(*playback.feed, out, playback.output->milliseconds());
}

// One wave device: a file read and fed to an audio stream, or a sound the platform plays by itself. The stream
// closes (and its callback ends) before the playback, and with it the reading, goes.
struct WaveDevice {
    LPARAM id = 0;
    std::unique_ptr<Playback> playback = std::make_unique<Playback>();
    const WaveOutput* output = &currentWaveOutput();
    device::AudioStream* stream = nullptr;
    device::PlatformSound* sound = nullptr;
    HWND notifyWindow = nullptr;
    WaveDevice() = default;
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;
    ~WaveDevice() {
        if (stream != nullptr) output->close(stream);
        device::closePlatformSound(sound);
    }
};

// Devices still open at the end of the process close with it, each waiting for the buffer it is playing. Nothing
// here talks to the display: at exit it may be gone.
struct WaveDevices {
    std::map<std::string, std::unique_ptr<WaveDevice>> byAlias;
    std::vector<WaveNotification> interrupted;  // superseded or aborted requests, reported at the next poll
    LPARAM lastId = 0;
};

WaveDevices& devices() {
    static WaveDevices all;
    return all;
}

WaveDevice* find(const std::string& alias) {
    const auto found = devices().byAlias.find(alias);
    return found == devices().byAlias.end() ? nullptr : found->second.get();
}

// The file read by us and fed to an audio stream.
MCIERROR openFed(WaveDevice& wave, const std::string& file, const audio::KeepWaiting& keepWaiting) {
    // Only the header is read here: what playing the file would cost is judged from it, and past the limits, cut
    // short or in an encoding not decoded, the file counts as unplayable.
    audio::WaveReader reader = openSoundtrack(file, keepWaiting);
    if (reader.verdict() == audio::WaveVerdict::NotAFile) return MCIERR_FILE_NOT_FOUND;
    if (reader.verdict() != audio::WaveVerdict::Playable) return MCIERR_INVALID_FILE;

    Playback& playback = *wave.playback;
    const audio::SampleLayout layout = reader.layout();
    const FeedSizes sizes = feedSizes(layout);
    device::AudioFormat format;
    format.type = deviceType(layout.type);
    format.rate = layout.rate;
    format.channels = static_cast<int>(layout.channels);
    format.bufferFrames = sizes.bufferFrames;
    playback.output = wave.output;
    playback.readAtOpenBytes = sizes.readAtOpenBytes;
    playback.feed = startWaveFeed(std::move(reader), wave.output->realTime);

    std::string error;
    wave.stream = wave.output->open(format, feedDevice, &playback, error);
    return wave.stream != nullptr ? 0 : MCIERR_HARDWARE;
}

}  // namespace

std::uint64_t frameAt(double seconds, std::uint32_t rate, std::uint64_t frames) {
    if (!(seconds > 0.0) || rate == 0) return 0;
    return static_cast<std::uint64_t>(std::min(std::floor(seconds * rate), static_cast<double>(frames)));
}

MCIERROR openWave(const std::string& file, const std::string& alias, const audio::KeepWaiting& keepWaiting) {
    auto& all = devices();
    if (all.byAlias.contains(alias)) return MCIERR_DUPLICATE_ALIAS;
    auto wave = std::make_unique<WaveDevice>();
    wave->sound = device::openPlatformSound(file);
    if (wave->sound == nullptr) {
        if (const MCIERROR error = openFed(*wave, file, keepWaiting); error != 0) return error;
    }
    wave->id = ++all.lastId;
    all.byAlias.emplace(alias, std::move(wave));
    return 0;
}

MCIERROR playWave(const std::string& alias, HWND notifyWindow) {
    auto& all = devices();
    WaveDevice* wave = find(alias);
    if (wave == nullptr) return MCIERR_INVALID_DEVICE_NAME;
    // A new request to be told replaces an older one, which is then reported as superseded; a play without one
    // leaves an older request in place.
    if (notifyWindow != nullptr && wave->notifyWindow != nullptr)
        all.interrupted.push_back({wave->notifyWindow, MCI_NOTIFY_SUPERSEDED, wave->id});
    if (notifyWindow != nullptr) wave->notifyWindow = notifyWindow;
    if (wave->sound != nullptr) {
        device::playPlatformSound(wave->sound);
        return 0;
    }
    wave->output->lock(wave->stream);
    playWaveFeed(*wave->playback->feed, wave->output->milliseconds());
    wave->output->unlock(wave->stream);
    wave->output->start(wave->stream);
    return 0;
}

MCIERROR pauseWave(const std::string& alias) {
    WaveDevice* wave = find(alias);
    if (wave == nullptr) return MCIERR_INVALID_DEVICE_NAME;
    if (wave->sound != nullptr) return MCIERR_UNSUPPORTED_FUNCTION;
    wave->output->lock(wave->stream);
    wave->playback->feed->playing = false;
    wave->output->unlock(wave->stream);
    wave->output->pause(wave->stream);
    return 0;
}

MCIERROR seekWave(const std::string& alias, double seconds) {
    WaveDevice* wave = find(alias);
    if (wave == nullptr) return MCIERR_INVALID_DEVICE_NAME;
    if (wave->sound != nullptr) return MCIERR_UNSUPPORTED_FUNCTION;
    WaveFeed& feed = *wave->playback->feed;
    wave->output->lock(wave->stream);
    feed.stream->seek(frameAt(seconds, feed.stream->layout().rate, feed.stream->frames()));
    feed.finished = false;
    // Playing on from the new place, the end is reckoned from there.
    if (feed.playing && !feed.stream->ended()) playWaveFeed(feed, wave->output->milliseconds());
    wave->output->unlock(wave->stream);
    // A seek is heard from its first buffer, as an open is; a disk that does not answer holds it up no longer than
    // this, and the music then starts with silence.
    feed.stream->waitFor(wave->playback->readAtOpenBytes, kLongestWaitAfterSeek);
    return 0;
}

std::optional<double> wavePosition(const std::string& alias) {
    WaveDevice* wave = find(alias);
    if (wave == nullptr || wave->sound != nullptr) return std::nullopt;
    wave->output->lock(wave->stream);
    const std::uint64_t frame = wave->playback->feed->stream->nextFrame();
    wave->output->unlock(wave->stream);
    return static_cast<double>(frame) / wave->playback->feed->stream->layout().rate;
}

std::optional<double> waveLength(const std::string& alias) {
    WaveDevice* wave = find(alias);
    if (wave == nullptr || wave->sound != nullptr) return std::nullopt;
    const audio::WaveStream& stream = *wave->playback->feed->stream;
    return static_cast<double>(stream.frames()) / stream.layout().rate;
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
        bool ended = false;
        if (wave->sound != nullptr) {
            ended = device::platformSoundEnded(wave->sound);
        } else {
            wave->output->lock(wave->stream);
            ended = waveFeedEnded(*wave->playback->feed, wave->output->milliseconds());
            wave->output->unlock(wave->stream);
        }
        if (ended) {
            due.push_back({wave->notifyWindow, MCI_NOTIFY_SUCCESSFUL, wave->id});
            wave->notifyWindow = nullptr;
        }
    }
    return due;
}

}  // namespace orvanth::platform
