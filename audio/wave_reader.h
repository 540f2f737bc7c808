#pragma once
// A soundtrack's samples read from its file a piece at a time, decoded into a layout an audio device takes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/wave_header.h"

namespace orvanth::audio {

// How the decoded samples come out.
struct SampleLayout {
    SampleType type = SampleType::S16;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t frameBytes() const { return bytesPerSample(type) * channels; }
};

class WaveReader {
public:
    // Judges the header read from `source`, which holds `sourceBytes` in all; only the header is read here.
    WaveReader(std::unique_ptr<std::istream> source, std::uint64_t sourceBytes);
    // A reader of nothing, refused for the reason given.
    explicit WaveReader(WaveVerdict refused) { header_.verdict = refused; }

    // Playable, else why the reader reads nothing.
    WaveVerdict verdict() const { return header_.verdict; }
    const WaveFormat& format() const { return header_.format; }
    SampleLayout layout() const;
    std::uint64_t frames() const { return header_.frames; }
    double seconds() const;

    // Moves to `frame` (at most the end).
    void seek(std::uint64_t frame);
    std::uint64_t frame() const { return frame_; }

    // Decodes whole frames from the current one into `out` (room for one decoded frame at least), as many as fit;
    // the bytes written, 0 at the end (or when the file can no longer be read: a file cut short after it was opened
    // ends there).
    std::size_t read(std::span<std::byte> out);

private:
    std::unique_ptr<std::istream> source_;
    WaveHeader header_;
    std::uint64_t frame_ = 0;
    bool positioned_ = false;  // the source stands at frame_
    std::vector<unsigned char> stored_;
};

// Opens the wave file at `path`: anything but a regular file (a folder, a pipe, a device) is refused before it is
// opened, so that opening never waits on a writer.
WaveReader openWaveFile(const std::string& path);

// Asked every few milliseconds while an open is awaited; false gives up on it at once (the program was asked to
// stop, say). Empty: wait out the patience.
using KeepWaiting = std::function<bool()>;

// The same, on a thread of its own, waiting at most `patience` and as long as `keepWaiting` says so: a file whose
// header a disk does not deliver by then is judged NotDelivered, and the thread is left to its read.
WaveReader openWaveFileWithin(const std::string& path,
                              std::chrono::milliseconds patience = kLongestWaitForAWaveHeader,
                              const KeepWaiting& keepWaiting = {});

// The waiting itself, for any way of opening: `open` runs on a thread of its own, which may outlive the wait.
WaveReader awaitOpening(std::function<WaveReader()> open, std::chrono::milliseconds patience,
                        const KeepWaiting& keepWaiting);

}  // namespace orvanth::audio
