#include "platform/wave_feed.h"

#include <algorithm>
#include <chrono>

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
// before the open returns, so the device's first buffer is the file's first samples; but a disk that does not
// answer holds the open up no longer than this, and the music then starts with silence.
constexpr std::size_t kBuffersReadAhead = 16;
constexpr std::size_t kBuffersReadAtOpen = 2;
constexpr std::chrono::milliseconds kLongestWaitAtOpen{250};

// A device that asks for sound keeps its own time; the clock's end waits this many buffers longer than the sound,
// for the device's start and what it holds, so that it only ever decides for a device that has stopped.
constexpr std::uint64_t kBuffersOfClockSlack = 4;

std::uint64_t milliseconds(std::uint64_t frames, std::uint32_t rate) { return rate == 0 ? 0 : frames * 1000 / rate; }

}  // namespace

FeedSizes feedSizes(const audio::SampleLayout& layout) {
    FeedSizes sizes;
    sizes.bufferFrames = deviceBufferFrames(layout.rate);
    sizes.bufferBytes = std::size_t{sizes.bufferFrames} * layout.frameBytes();
    sizes.readAheadBytes = kBuffersReadAhead * sizes.bufferBytes;
    sizes.readAtOpenBytes = kBuffersReadAtOpen * sizes.bufferBytes;
    return sizes;
}

audio::WaveReader openSoundtrack(const std::string& file, const audio::KeepWaiting& keepWaiting) {
    return audio::openWaveFileWithin(file, audio::kLongestWaitForAWaveHeader, keepWaiting);
}

std::unique_ptr<WaveFeed> startWaveFeed(audio::WaveReader reader, bool realTime) {
    const audio::SampleLayout layout = reader.layout();
    const FeedSizes sizes = feedSizes(layout);
    auto feed = std::make_unique<WaveFeed>();
    feed->realTime = realTime;
    feed->silence = layout.type == audio::SampleType::U8 ? std::byte{0x80} : std::byte{0};
    feed->rate = layout.rate;
    feed->bufferMilliseconds = static_cast<std::uint32_t>(milliseconds(sizes.bufferFrames, layout.rate));
    feed->stream = std::make_unique<audio::WaveStream>(std::move(reader), sizes.readAheadBytes);
    feed->stream->waitFor(sizes.readAtOpenBytes, kLongestWaitAtOpen);
    return feed;
}

void fillDeviceBuffer(WaveFeed& feed, std::span<std::byte> out, std::uint64_t nowMilliseconds) {
    std::fill(out.begin(), out.end(), feed.silence);  // the web's library has no std::ranges::fill
    if (!feed.playing) return;
    audio::WaveStream& stream = *feed.stream;
    const std::uint64_t first = stream.nextFrame();
    if (!feed.realTime) stream.waitFor(out.size(), audio::kWaitAsLongAsItTakes);
    // What the reading has not brought in yet stays silence rather than being waited for.
    stream.take(out);
    if (stream.ended()) {
        // The buffer now handed over plays after the one the device still holds.
        const std::uint64_t end = stream.endFrame();
        feed.playing = false;
        feed.finished = true;
        feed.lastSampleMilliseconds =
            nowMilliseconds + feed.bufferMilliseconds + milliseconds(end > first ? end - first : 0, feed.rate);
    }
}

void playWaveFeed(WaveFeed& feed, std::uint64_t nowMilliseconds) {
    audio::WaveStream& stream = *feed.stream;
    if (feed.finished || stream.ended()) stream.seek(0);
    feed.finished = false;
    feed.playing = true;
    const std::uint64_t left = stream.endFrame() - std::min(stream.nextFrame(), stream.endFrame());
    feed.clockEndMilliseconds =
        nowMilliseconds + milliseconds(left, feed.rate) + kBuffersOfClockSlack * feed.bufferMilliseconds;
}

bool waveFeedEnded(const WaveFeed& feed, std::uint64_t nowMilliseconds) {
    if (feed.finished) return nowMilliseconds >= feed.lastSampleMilliseconds;
    return feed.playing && nowMilliseconds >= feed.clockEndMilliseconds;
}

}  // namespace orvanth::platform
