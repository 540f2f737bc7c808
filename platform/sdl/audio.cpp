// Audio streams on SDL's audio devices: the callback's buffer handed over as a byte span. Each open stream holds
// a reference on SDL's audio side, so the driver is chosen afresh once all are closed.
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/thread_priorities.h"

namespace orvanth::platform::device {

struct AudioStream {
    SDL_AudioDeviceID device = 0;
    AudioCallback callback = nullptr;
    void* userdata = nullptr;
};

namespace {

SDL_AudioFormat sdlFormat(SampleType type) {
    switch (type) {
        case SampleType::U8: return AUDIO_U8;
        case SampleType::S16: return AUDIO_S16SYS;
        case SampleType::S32: return AUDIO_S32SYS;
        case SampleType::F32: return AUDIO_F32SYS;
    }
    return AUDIO_S16SYS;
}

void fill(void* userdata, Uint8* samples, int length) {
    const auto& stream = *static_cast<AudioStream*>(userdata);
    stream.callback(stream.userdata, std::span(reinterpret_cast<std::byte*>(samples), static_cast<std::size_t>(length)));
}

}  // namespace

AudioStream* openAudioStream(const AudioFormat& format, AudioCallback callback, void* userdata, std::string& error) {
    if (callback == nullptr || format.channels < 1 || format.channels > 255 || format.rate == 0 ||
        format.bufferFrames == 0 || format.bufferFrames > 65535) {
        error = "the audio format cannot be played";
        return nullptr;
    }
    const std::vector<int> before = sdl::processThreads();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    auto stream = std::make_unique<AudioStream>();
    stream->callback = callback;
    stream->userdata = userdata;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.rate);
    wanted.format = sdlFormat(format.type);
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = static_cast<Uint16>(format.bufferFrames);
    wanted.callback = fill;
    wanted.userdata = stream.get();
    // No changes allowed: SDL converts to whatever the hardware takes, so the samples are handed over as they are.
    stream->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (stream->device == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    sdl::favourSoundThreads(sdl::threadsStartedSince(before));
    return stream.release();
}

void startAudioStream(AudioStream* stream) {
    if (stream != nullptr) SDL_PauseAudioDevice(stream->device, 0);
}

void pauseAudioStream(AudioStream* stream) {
    if (stream != nullptr) SDL_PauseAudioDevice(stream->device, 1);
}

void lockAudioStream(AudioStream* stream) {
    if (stream != nullptr) SDL_LockAudioDevice(stream->device);
}

void unlockAudioStream(AudioStream* stream) {
    if (stream != nullptr) SDL_UnlockAudioDevice(stream->device);
}

void closeAudioStream(AudioStream* stream) {
    if (stream == nullptr) return;
    SDL_CloseAudioDevice(stream->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete stream;
}

// The browser is the only platform that decodes and plays sound files by itself.
PlatformSound* openPlatformSound(const std::string&) { return nullptr; }
void playPlatformSound(PlatformSound*) {}
bool platformSoundEnded(const PlatformSound*) { return true; }
void closePlatformSound(PlatformSound*) {}

}  // namespace orvanth::platform::device
