#pragma once
// What a wave device hands its audio device: the samples read ahead from the file, or silence where they have not
// arrived, and when the last of them will have been played. The music keeps the device's clock: what the device
// plays at its time d is the sound's sample at d, or silence where that sample was not read in time. Knows no audio
// library: whoever runs the device asks it to fill each buffer and tells it the time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "audio/wave_reader.h"
#include "audio/wave_stream.h"

namespace orvanth::platform {

// How big the device's buffers are and how far the file is read ahead of them, chosen from the samples' layout.
struct FeedSizes {
    std::uint16_t bufferFrames = 0;   // frames per device buffer
    std::size_t bufferBytes = 0;
    std::size_t readAheadBytes = 0;   // kept read ahead of the device
    std::size_t readAtOpenBytes = 0;  // read before the open returns
};
FeedSizes feedSizes(const audio::SampleLayout& layout);

// Shared between whoever runs the device and its callback; the former changes it only while the callback is kept
// from running (the device locked).
struct WaveFeed {
    std::unique_ptr<audio::WaveStream> stream;
    // A device that plays in real time is never made to wait on the file; one that does not waits for the samples.
    bool realTime = true;
    bool playing = false;
    bool finished = false;
    std::uint64_t lastSampleMilliseconds = 0;  // when the last sample will have been played, on the device's clock
    // When the sound ends by the clock alone, reckoned at the play: the end of a device that stops asking for
    // sound (its sound server gone).
    std::uint64_t clockEndMilliseconds = 0;
    std::byte silence{0};
    std::uint32_t rate = 0;
    std::uint32_t bufferMilliseconds = 0;
};

// Opens the soundtrack `file` and judges its header, waiting no longer for a disk that does not deliver it than a
// start-up can afford, and no longer than `keepWaiting` says; such a file counts as unreadable.
audio::WaveReader openSoundtrack(const std::string& file, const audio::KeepWaiting& keepWaiting = {});

// Starts reading a playable `reader` ahead and waits for what the open reads.
std::unique_ptr<WaveFeed> startWaveFeed(audio::WaveReader reader, bool realTime);

// Fills `out`, the device's next buffer, at `nowMilliseconds` on the device's clock.
void fillDeviceBuffer(WaveFeed& feed, std::span<std::byte> out, std::uint64_t nowMilliseconds);

// Starts or resumes playing at `nowMilliseconds`; played to its end, it plays again from the start.
void playWaveFeed(WaveFeed& feed, std::uint64_t nowMilliseconds);

// The last sample has been played by `nowMilliseconds` on the device's clock, or the sound has lasted its length
// since the play even though the device stopped asking for it.
bool waveFeedEnded(const WaveFeed& feed, std::uint64_t nowMilliseconds);

}  // namespace orvanth::platform
