#pragma once
// A soundtrack read ahead on a thread of its own into a small ring, so that whoever plays it (an audio device's
// callback) takes samples from memory and never waits on the disk. Memory stays the size of the ring, however long
// the soundtrack.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "audio/wave_reader.h"

namespace orvanth::audio {

class WaveStream {
public:
    // Starts reading a playable `reader` from its first frame, keeping about `readAheadBytes` (whole frames, at
    // least four, at most the whole sound and a few frames) read ahead.
    WaveStream(WaveReader reader, std::size_t readAheadBytes);
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;
    ~WaveStream();

    SampleLayout layout() const { return layout_; }
    std::uint64_t frames() const { return frames_; }

    // Drops what was read ahead and reads on from `frame` (at most the end).
    void seek(std::uint64_t frame);

    // Copies into `out` as much of what has been read ahead as fits, without waiting: the bytes copied.
    std::size_t take(std::span<std::byte> out);

    // Waits until `bytes` (at most the ring's size) have been read ahead or the reading has reached the end.
    void waitFor(std::size_t bytes);

    // Every frame up to the end has been taken.
    bool ended() const;

    // The frame the next take starts at.
    std::uint64_t nextFrame() const;

private:
    void readAhead();
    std::size_t push(std::span<const std::byte> bytes);

    WaveReader reader_;  // the reading thread's alone once it runs
    const SampleLayout layout_;
    const std::uint64_t frames_;

    mutable std::mutex mutex_;  // never held while the file is read
    std::condition_variable changed_;
    static constexpr std::size_t kPiecesInRing = 4;
    std::size_t piece_ = 0;  // bytes read at a time: whole frames, a quarter of the ring
    std::vector<std::byte> ring_;
    std::size_t head_ = 0;  // where the next take starts
    std::size_t held_ = 0;  // bytes read ahead
    std::uint64_t startFrame_ = 0;  // the frame of the last seek
    std::uint64_t takenBytes_ = 0;  // since then
    std::uint64_t generation_ = 0;  // counts seeks, so a read begun before one is dropped
    bool seekPending_ = false;
    bool readAll_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orvanth::audio
