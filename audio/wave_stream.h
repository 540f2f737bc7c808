#pragma once
// A soundtrack read ahead on a thread of its own, so that whoever plays it (an audio device's callback) takes
// samples from memory and never waits: not on the disk, not on a lock. The player keeps its own clock: a take gets
// the frames at the player's position, or nothing where they have not been read in time, and the position moves on
// by the whole take either way, so a late read never shifts what follows. Memory stays the size of the read-ahead,
// however long the soundtrack.
//
// Nothing waits for the reading thread either: the stream can go while a read never returns. The thread and the
// stream share what they both touch, and whichever ends last frees it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/wave_reader.h"

namespace orvanth::audio {

class WaveStream {
public:
    // Starts reading a playable `reader` from its first frame, keeping about `readAheadBytes` (whole frames, at
    // least four, at most the whole sound and a few frames) read ahead.
    WaveStream(WaveReader reader, std::size_t readAheadBytes);
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;
    // Returns at once, whatever the reading thread is doing.
    ~WaveStream();

    SampleLayout layout() const { return layout_; }
    std::uint64_t frames() const { return frames_; }

    // Drops what was read ahead and goes on from `frame` (at most the end). Not while a take runs.
    void seek(std::uint64_t frame);

    // Copies into `out` the frames from the position on that have been read in time, each to its own place; the
    // rest of `out` is left as it was (the caller's silence). The position moves on by all of `out`'s whole frames.
    // Never waits. The bytes copied.
    std::size_t take(std::span<std::byte> out);

    // Waits, at most `patience`, until the next `bytes` from the position on (at most the read-ahead) have been read
    // or the reading has stopped short of them at the end. True when nothing is missing.
    bool waitFor(std::size_t bytes, std::chrono::milliseconds patience);

    // Where the sound ends: frames(), or earlier where the file could be read no further.
    std::uint64_t endFrame() const;

    // The position has reached the end.
    bool ended() const;

    // The frame the next take starts at.
    std::uint64_t nextFrame() const;

    struct Shared;

private:
    const SampleLayout layout_;
    const std::uint64_t frames_;
    std::shared_ptr<Shared> shared_;
};

// A wait that ends only when its condition holds.
inline constexpr std::chrono::milliseconds kWaitAsLongAsItTakes = std::chrono::milliseconds::max();

}  // namespace orvanth::audio
