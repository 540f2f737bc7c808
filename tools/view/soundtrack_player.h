#pragma once
// The soundtrack, played from any time of the script: decoded once, then read by the audio device from a
// position that seeking moves. The picture's clock and the device's run side by side; each seek lines them up.
#include <SDL.h>

#include <cstddef>
#include <string>

namespace orvanth::view {

// The byte offset of time t in decoded audio of `length` bytes: whole sample frames, within 0 and the length.
std::size_t byteOffsetAt(double t, int sampleRate, int frameBytes, std::size_t length);

class SoundtrackPlayer {
public:
    SoundtrackPlayer() = default;
    SoundtrackPlayer(const SoundtrackPlayer&) = delete;
    SoundtrackPlayer& operator=(const SoundtrackPlayer&) = delete;
    ~SoundtrackPlayer();

    // Decodes `file` and opens an audio device for it, paused. False with `error` saying why: the player then
    // stays silent and every call below does nothing.
    bool open(const std::string& file, std::string& error);

    // Plays from demo time t (past the end of the soundtrack: silence).
    void playFrom(double t);
    void pause();

    // The demo time of the next sample the device reads: what is playing, give or take the device's buffer.
    // 0 when silent.
    double position() const;

private:
    static void fill(void* self, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    Uint8* samples_ = nullptr;
    Uint32 length_ = 0;
    std::size_t position_ = 0;  // read by the device's thread under its lock
    int sampleRate_ = 0;
    int frameBytes_ = 0;
    Uint8 silence_ = 0;
};

}  // namespace orvanth::view
