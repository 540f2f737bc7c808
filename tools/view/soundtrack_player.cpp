#include "tools/view/soundtrack_player.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstring>

#include "tools/common/data_file.h"

namespace orvanth::view {
namespace {

// About a second read ahead of the device, in device buffers of 4096 frames.
constexpr Uint16 kBufferFrames = 4096;
constexpr std::size_t kBuffersReadAhead = 12;
// A disk that does not answer holds a seek up no longer than this; the music then starts with silence.
constexpr std::chrono::milliseconds kLongestWaitAfterSeek{250};

SDL_AudioFormat sdlFormat(audio::SampleType type) {
    switch (type) {
        case audio::SampleType::U8: return AUDIO_U8;
        case audio::SampleType::S16: return AUDIO_S16SYS;
        case audio::SampleType::S32: return AUDIO_S32SYS;
        case audio::SampleType::F32: return AUDIO_F32SYS;
    }
    return AUDIO_S16SYS;
}

}  // namespace

std::uint64_t frameAt(double t, std::uint32_t sampleRate, std::uint64_t frames) {
    if (!(t > 0.0) || sampleRate == 0) return 0;
    return static_cast<std::uint64_t>(std::min(std::floor(t * sampleRate), static_cast<double>(frames)));
}

SoundtrackPlayer::~SoundtrackPlayer() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundtrackPlayer::open(const std::string& file, std::string& error) {
    audio::WaveReader reader = audio::openWaveFile(file);
    if (reader.verdict() != audio::WaveVerdict::Playable) {
        // A file that cannot be opened is described as the tools describe every data file (missing, no regular
        // file, unreadable); the others by what the demo's judgement found.
        const std::string why = tools::dataFileProblem(file);
        error = "cannot read " + file + ": " + (why.empty() ? "it " + audio::verdictText(reader.verdict()) : why);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    const audio::SampleLayout layout = reader.layout();
    bufferBytes_ = std::size_t{kBufferFrames} * layout.frameBytes();
    silence_ = layout.type == audio::SampleType::U8 ? 0x80 : 0;
    stream_ = std::make_unique<audio::WaveStream>(std::move(reader), kBuffersReadAhead * bufferBytes_);
    SDL_AudioSpec spec{};
    spec.freq = static_cast<int>(layout.rate);
    spec.format = sdlFormat(layout.type);
    spec.channels = static_cast<Uint8>(layout.channels);
    spec.samples = kBufferFrames;
    spec.callback = &SoundtrackPlayer::fill;
    spec.userdata = this;
    // No changes allowed: SDL converts to whatever the device takes, so the samples are handed over as decoded.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device_ == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        stream_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void SoundtrackPlayer::playFrom(double t) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    stream_->seek(frameAt(t, stream_->layout().rate, stream_->frames()));
    SDL_UnlockAudioDevice(device_);
    stream_->waitFor(bufferBytes_, kLongestWaitAfterSeek);  // a seek is heard from its first buffer
    SDL_PauseAudioDevice(device_, 0);
}

void SoundtrackPlayer::pause() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

double SoundtrackPlayer::position() const {
    if (device_ == 0) return 0.0;
    SDL_LockAudioDevice(device_);
    const std::uint64_t frame = stream_->nextFrame();
    SDL_UnlockAudioDevice(device_);
    return static_cast<double>(frame) / stream_->layout().rate;
}

void SoundtrackPlayer::fill(void* self, Uint8* stream, int length) {
    auto& player = *static_cast<SoundtrackPlayer*>(self);
    const auto wanted = static_cast<std::size_t>(length);
    // What the reading has not brought in yet (just after a seek) is played as silence rather than waited for.
    std::memset(stream, player.silence_, wanted);
    player.stream_->take(std::span(reinterpret_cast<std::byte*>(stream), wanted));
}

}  // namespace orvanth::view
