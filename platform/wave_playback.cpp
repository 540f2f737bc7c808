#include "platform/wave_playback.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <span>

#include "platform/standin_private.h"
#include "platform/wave_header.h"

namespace orvanth::platform {
namespace {

// Device buffers of about 50 ms (the nearest power of two in frames) keep the end notification close to the real
// end of the sound, and closing the device, which waits for the buffer being played, quick.
Uint16 deviceBufferFrames(int rate) {
    const double wanted = rate / 20.0;
    Uint16 frames = 1;
    while (frames < 8192 && frames * 2 - wanted < wanted - frames) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// A wave file's samples as SDL decoded them, owned until SDL takes them back.
struct WaveBuffer {
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    WaveBuffer() = default;
    WaveBuffer(const WaveBuffer&) = delete;
    WaveBuffer& operator=(const WaveBuffer&) = delete;
    ~WaveBuffer() { SDL_FreeWAV(bytes); }
};

// Shared with the audio callback; the command thread changes it only while the device is locked.
struct Playback {
    WaveBuffer decoded;
    std::vector<Uint8> converted;    // the same samples in the device's format, when that differs
    std::span<const Uint8> samples;  // what is played: one of the two, whole frames only
    std::size_t position = 0;        // bytes handed to the device so far
    bool playing = false;
    bool finished = false;
    Uint64 lastSampleTicks = 0;  // when the last sample will have been played
    Uint8 silence = 0;
    double bytesPerMillisecond = 1.0;
    Uint32 bufferMilliseconds = 0;
};

void feedDevice(void* userdata, Uint8* stream, int length) {
    auto& playback = *static_cast<Playback*>(userdata);
    const auto wanted = static_cast<std::size_t>(length);
    std::size_t copied = 0;
    if (playback.playing) {
        copied = std::min(wanted, playback.samples.size() - playback.position);
        std::memcpy(stream, playback.samples.data() + playback.position, copied);
        playback.position += copied;
        if (playback.position == playback.samples.size()) {
            // The buffer now handed over plays for about its own length after the one the device still holds.
            playback.playing = false;
            playback.finished = true;
            playback.lastSampleTicks = SDL_GetTicks64() + playback.bufferMilliseconds +
                                       static_cast<Uint64>(static_cast<double>(copied) / playback.bytesPerMillisecond);
        }
    }
    std::memset(stream + copied, playback.silence, wanted - copied);
}

// Each open device holds one reference on SDL's audio subsystem, so the driver is chosen afresh once all are closed.
struct AudioSubsystem {
    bool held = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    AudioSubsystem() = default;
    AudioSubsystem(const AudioSubsystem&) = delete;
    AudioSubsystem& operator=(const AudioSubsystem&) = delete;
    ~AudioSubsystem() {
        if (held) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

// Members are released in reverse order: the device stops (and its callback ends) before the samples go.
struct WaveDevice {
    AudioSubsystem audio;
    LPARAM id = 0;
    std::unique_ptr<Playback> playback = std::make_unique<Playback>();
    SDL_AudioDeviceID device = 0;
    HWND notifyWindow = nullptr;
    ~WaveDevice() {
        if (device != 0) SDL_CloseAudioDevice(device);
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

// Plays the decoded samples as they are when the device takes their format, else a converted copy.
bool prepareSamples(const SDL_AudioSpec& from, const SDL_AudioSpec& to, Playback& playback) {
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, to.format, to.channels, to.freq);
    if (built < 0) return false;
    std::span<const Uint8> samples(playback.decoded.bytes, playback.decoded.length);
    if (built == 1) {
        cvt.len = static_cast<int>(playback.decoded.length);
        playback.converted.resize(static_cast<std::size_t>(cvt.len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(playback.converted.data(), playback.decoded.bytes, playback.decoded.length);
        cvt.buf = playback.converted.data();
        if (SDL_ConvertAudio(&cvt) != 0) return false;
        samples = std::span<const Uint8>(playback.converted.data(), static_cast<std::size_t>(cvt.len_cvt));
    }
    // Whole frames only, so the device never receives half a sample.
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(to.format) / 8) * to.channels;
    playback.samples = samples.first(samples.size() - samples.size() % frameBytes);
    playback.silence = to.silence;
    playback.bytesPerMillisecond = static_cast<double>(frameBytes) * to.freq / 1000.0;
    playback.bufferMilliseconds = static_cast<Uint32>(to.samples * 1000u / static_cast<Uint32>(to.freq));
    return true;
}

}  // namespace

MCIERROR openWave(const std::string& file, const std::string& alias) {
    auto& all = devices();
    if (all.byAlias.contains(alias)) return MCIERR_DUPLICATE_ALIAS;

    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return MCIERR_FILE_NOT_FOUND;
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) return MCIERR_INVALID_FILE;  // there, but not readable
    // What decoding would cost is judged from the header first; past the limits the file counts as unplayable.
    if (judgeWaveHeader(source) != WaveVerdict::Playable || SDL_RWseek(source, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(source);
        return MCIERR_INVALID_FILE;
    }

    auto wave = std::make_unique<WaveDevice>();
    if (!wave->audio.held) {
        SDL_RWclose(source);
        return MCIERR_HARDWARE;
    }

    // A file whose data stops short is refused rather than played in part.
    SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
    SDL_AudioSpec fileSpec;
    Playback& playback = *wave->playback;
    if (SDL_LoadWAV_RW(source, 1, &fileSpec, &playback.decoded.bytes, &playback.decoded.length) == nullptr)
        return MCIERR_INVALID_FILE;

    SDL_AudioSpec wanted = fileSpec;
    wanted.samples = deviceBufferFrames(fileSpec.freq);
    wanted.callback = feedDevice;
    wanted.userdata = &playback;
    SDL_AudioSpec obtained;
    wave->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (wave->device == 0) return MCIERR_HARDWARE;
    if (!prepareSamples(fileSpec, obtained, playback)) return MCIERR_INVALID_FILE;

    wave->id = ++all.lastId;
    all.byAlias.emplace(alias, std::move(wave));
    return 0;
}

MCIERROR playWave(const std::string& alias, HWND notifyWindow) {
    auto& all = devices();
    const auto found = all.byAlias.find(alias);
    if (found == all.byAlias.end()) return MCIERR_INVALID_DEVICE_NAME;
    WaveDevice& wave = *found->second;
    SDL_LockAudioDevice(wave.device);
    Playback& playback = *wave.playback;
    if (playback.finished || playback.position == playback.samples.size()) playback.position = 0;
    playback.finished = false;
    playback.playing = true;
    // A new request to be told replaces an older one, which is then reported as superseded.
    if (notifyWindow != nullptr && wave.notifyWindow != nullptr)
        all.interrupted.push_back({wave.notifyWindow, MCI_NOTIFY_SUPERSEDED, wave.id});
    if (notifyWindow != nullptr) wave.notifyWindow = notifyWindow;
    SDL_UnlockAudioDevice(wave.device);
    SDL_PauseAudioDevice(wave.device, 0);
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
    const Uint64 now = SDL_GetTicks64();
    for (auto& [alias, wave] : all.byAlias) {
        if (wave->notifyWindow == nullptr) continue;
        SDL_LockAudioDevice(wave->device);
        const bool ended = wave->playback->finished && now >= wave->playback->lastSampleTicks;
        SDL_UnlockAudioDevice(wave->device);
        if (ended) {
            due.push_back({wave->notifyWindow, MCI_NOTIFY_SUCCESSFUL, wave->id});
            wave->notifyWindow = nullptr;
        }
    }
    return due;
}

}  // namespace orvanth::platform
