#pragma once
// The soundtrack, played from any time of the script: read from the file as it plays (judged as the demo judges
// it), from a frame that seeking moves. The picture's clock and the device's run side by side; each seek lines
// them up.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "audio/wave_stream.h"

namespace orvanth::view {

// The frame at time t in a soundtrack of `frames` frames: within 0 and the end.
std::uint64_t frameAt(double t, std::uint32_t sampleRate, std::uint64_t frames);

class SoundtrackPlayer {
public:
    SoundtrackPlayer() = default;
    SoundtrackPlayer(const SoundtrackPlayer&) = delete;
    SoundtrackPlayer& operator=(const SoundtrackPlayer&) = delete;
    ~SoundtrackPlayer();

    // Reads the header of `file`, starts reading it ahead and opens an audio device for it, paused. False with
    // `error` saying why: the player then stays silent and every call below does nothing.
    bool open(const std::string& file, std::string& error);

    // Plays from demo time t (past the end of the soundtrack: silence).
    void playFrom(double t);
    void pause();

    // The demo time of the next sample the device reads: what is playing, give or take the device's buffer.
    // 0 when silent.
    double position() const;

private:
    static void fill(void* self, Uint8* stream, int length);

    std::unique_ptr<audio::WaveStream> stream_;  // read by the device's thread
    SDL_AudioDeviceID device_ = 0;
    std::size_t bufferBytes_ = 0;
    Uint8 silence_ = 0;
};

}  // namespace orvanth::view
