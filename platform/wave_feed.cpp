#include "platform/wave_feed.h"

#include <algorithm>
#include <cstring>

namespace orvanth::platform {
namespace {

// Device buffers of about 50 ms (the nearest power of two in frames) keep the end notification close to the real
// end of the sound, and closing the device, which waits for the buffer being played, quick.
std::uint16_t deviceBufferFrames(std::uint32_t rate) {
    const double wanted = rate / 20.0;
    std::uint16_t frames = 1;
    while (frames < 8192 && frames * 2 - wanted < wanted - frames) frames = static_cast<std::uint16_t>(frames * 2);
    return frames;
}

// The file is read this many device buffers ahead of the device (under a second), and the first two are read
// before the open returns, so the device's first buffer is the file's first samples.
constexpr std::size_t kBuffersReadAhead = 16;
constexpr std::size_t kBuffersReadAtOpen = 2;

}  // namespace

FeedSizes feedSizes(const audio::SampleLayout& layout) {
    FeedSizes sizes;
    sizes.bufferFrames = deviceBufferFrames(layout.rate);
    sizes.bufferBytes = std::size_t{sizes.bufferFrames} * layout.frameBytes();
    sizes.readAheadBytes = kBuffersReadAhead * sizes.bufferBytes;
    sizes.readAtOpenBytes = kBuffersReadAtOpen * sizes.bufferBytes;
    return sizes;
}

std::unique_ptr<WaveFeed> startWaveFeed(audio::WaveReader reader, bool realTime) {
    const audio::SampleLayout layout = reader.layout();
    const FeedSizes sizes = feedSizes(layout);
    auto feed = std::make_unique<WaveFeed>();
    feed->realTime = realTime;
    feed->silence = layout.type == audio::SampleType::U8 ? std::byte{0x80} : std::byte{0};
    feed->bytesPerMillisecond = static_cast<double>(layout.frameBytes()) * layout.rate / 1000.0;
    feed->bufferMilliseconds = static_cast<std::uint32_t>(sizes.bufferFrames * 1000u / layout.rate);
    feed->stream = std::make_unique<audio::WaveStream>(std::move(reader), sizes.readAheadBytes);
    feed->stream->waitFor(sizes.readAtOpenBytes);
    return feed;
}

void fillDeviceBuffer(WaveFeed& feed, std::span<std::byte> out, std::uint64_t nowMilliseconds) {
    std::size_t copied = 0;
    if (feed.playing) {
        if (!feed.realTime) feed.stream->waitFor(out.size());
        // What the reading has not brought in yet is played as silence rather than waited for.
        copied = feed.stream->take(out);
        if (feed.stream->ended()) {
            // The buffer now handed over plays for about its own length after the one the device still holds.
            feed.playing = false;
            feed.finished = true;
            feed.lastSampleMilliseconds = nowMilliseconds + feed.bufferMilliseconds +
                                          static_cast<std::uint64_t>(static_cast<double>(copied) / feed.bytesPerMillisecond);
        }
    }
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), feed.silence);
}

void playWaveFeed(WaveFeed& feed) {
    if (feed.finished || feed.stream->ended()) feed.stream->seek(0);
    feed.finished = false;
    feed.playing = true;
}

bool waveFeedEnded(const WaveFeed& feed, std::uint64_t nowMilliseconds) {
    return feed.finished && nowMilliseconds >= feed.lastSampleMilliseconds;
}

}  // namespace orvanth::platform
