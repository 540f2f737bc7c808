#include "tools/view/soundtrack_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvanth::view {

std::size_t byteOffsetAt(double t, int sampleRate, int frameBytes, std::size_t length) {
    if (!(t > 0.0) || sampleRate <= 0 || frameBytes <= 0) return 0;
    const double frame = std::floor(t * sampleRate);
    const auto frames = static_cast<double>(length / static_cast<std::size_t>(frameBytes));
    return static_cast<std::size_t>(std::min(frame, frames)) * static_cast<std::size_t>(frameBytes);
}

SoundtrackPlayer::~SoundtrackPlayer() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (samples_ != nullptr) SDL_FreeWAV(samples_);
    if (device_ != 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundtrackPlayer::open(const std::string& file, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec spec{};
    if (SDL_LoadWAV(file.c_str(), &spec, &samples_, &length_) == nullptr) {
        error = "cannot read " + file + ": " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    spec.callback = &SoundtrackPlayer::fill;
    spec.userdata = this;
    // No changes allowed: SDL converts to whatever the device takes, so the samples are read as decoded.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device_ == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_FreeWAV(samples_);
        samples_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sampleRate_ = spec.freq;
    frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
    silence_ = spec.silence;
    return true;
}

void SoundtrackPlayer::playFrom(double t) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    position_ = byteOffsetAt(t, sampleRate_, frameBytes_, length_);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SoundtrackPlayer::pause() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

double SoundtrackPlayer::position() const {
    if (device_ == 0) return 0.0;
    SDL_LockAudioDevice(device_);
    const std::size_t bytes = position_;
    SDL_UnlockAudioDevice(device_);
    return static_cast<double>(bytes / static_cast<std::size_t>(frameBytes_)) / sampleRate_;
}

void SoundtrackPlayer::fill(void* self, Uint8* stream, int length) {
    auto& player = *static_cast<SoundtrackPlayer*>(self);
    const auto wanted = static_cast<std::size_t>(length);
    const std::size_t available = player.length_ - std::min<std::size_t>(player.position_, player.length_);
    const std::size_t copied = std::min(wanted, available);
    std::memcpy(stream, player.samples_ + player.position_, copied);
    std::memset(stream + copied, player.silence_, wanted - copied);
    player.position_ += copied;
}

}  // namespace orvanth::view
