#include "audio/wave_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace orvanth::audio {
namespace {

// What a file stores per sample, read a piece at a time.
constexpr std::size_t kMostStoredBytesPerRead = 64 * 1024;

std::int16_t fromALaw(unsigned char code) {
    // A-law codes are stored with every other bit inverted, which this undoes. 0x2A becomes 0x7F:
    // exponent 7, mantissa 15, so (240 + 264) << 6 = 32256, negated because the top bit is clear.
    code ^= 0x55;
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0F;
    int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<std::int16_t>((code & 0x80) != 0 ? magnitude : -magnitude);
}

std::int16_t fromMuLaw(unsigned char code) {
    code = static_cast<unsigned char>(~code);
    const int exponent = (code >> 4) & 0x07;
    const int mantissa = code & 0x0F;
    // The bias 0x84 is added before the shift and removed after it, so code 0xFF, inverted to 0,
    // gives exactly 0, and code 0x00 gives (120 + 132) * 128 - 132 = 32124, negated.
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>((code & 0x80) != 0 ? -magnitude : magnitude);
}

template <typename T>
void put(std::byte* out, T value) {
    // Copying the bytes avoids needing `out` to be aligned for T.
    std::memcpy(out, &value, sizeof value);
}

std::uint32_t littleEndian(const unsigned char* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | in[i];
    return value;
}

// Decodes `samples` stored samples of `format` into `out`, laid out as decodedType(format) says.
void decode(const WaveFormat& format, const unsigned char* in, std::size_t samples, std::byte* out) {
    switch (format.encoding) {
        case WaveEncoding::Pcm: {
            const int bytes = format.bitsPerSample / 8;
            if (bytes == 1) {
                std::memcpy(out, in, samples);
                return;
            }
            for (std::size_t i = 0; i < samples; ++i, in += bytes) {
                const std::uint32_t value = littleEndian(in, bytes);
                if (bytes == 2) {
                    put(out + 2 * i, static_cast<std::int16_t>(value));
                } else {
                    // 24-bit samples take the top three bytes of a 32-bit one.
                    put(out + 4 * i, static_cast<std::int32_t>(value << (32 - 8 * bytes)));
                }
            }
            return;
        }
        case WaveEncoding::Float:
            // A float's bits in the machine's order are the float (the web's library has no std::bit_cast).
            for (std::size_t i = 0; i < samples; ++i, in += 4) put(out + 4 * i, littleEndian(in, 4));
            return;
        case WaveEncoding::ALaw:
            for (std::size_t i = 0; i < samples; ++i) put(out + 2 * i, fromALaw(in[i]));
            return;
        case WaveEncoding::MuLaw:
            for (std::size_t i = 0; i < samples; ++i) put(out + 2 * i, fromMuLaw(in[i]));
            return;
    }
}

}  // namespace

WaveReader::WaveReader(std::unique_ptr<std::istream> source, std::uint64_t sourceBytes) : source_(std::move(source)) {
    if (source_ && *source_) header_ = judgeWaveHeader(*source_, sourceBytes);
}

SampleLayout WaveReader::layout() const {
    return {decodedType(header_.format), header_.format.channels, header_.format.rate};
}

double WaveReader::seconds() const {
    return header_.format.rate == 0 ? 0.0 : static_cast<double>(header_.frames) / header_.format.rate;
}

void WaveReader::seek(std::uint64_t frame) {
    // The clamp keeps the unsigned subtraction of frame_ in read() from wrapping.
    frame_ = std::min(frame, header_.frames);
    positioned_ = false;
}

std::size_t WaveReader::read(std::span<std::byte> out) {
    if (header_.verdict != WaveVerdict::Playable) return 0;
    const WaveFormat& format = header_.format;
    const std::size_t outFrameBytes = layout().frameBytes();
    // One call takes at most 64 KiB of stored data, so a large `out` may be filled only partly:
    // with 4-byte blocks the cap is 16384 frames.
    const std::size_t mostFrames = std::min<std::size_t>(kMostStoredBytesPerRead / format.blockAlign, out.size() / outFrameBytes);
    const auto frames = static_cast<std::size_t>(std::min<std::uint64_t>(mostFrames, header_.frames - frame_));
    if (frames == 0) return 0;
    if (!positioned_) {
        // An earlier short read leaves the fail bit set, and seekg would then fail.
        source_->clear();
        if (!source_->seekg(static_cast<std::streamoff>(header_.dataOffset + frame_ * format.blockAlign))) return 0;
        positioned_ = true;
    }
    stored_.resize(frames * format.blockAlign);
    source_->read(reinterpret_cast<char*>(stored_.data()), static_cast<std::streamsize>(stored_.size()));
    // Only complete frames count: 10 bytes of 4-byte blocks give 2 frames, and the 2 spare bytes
    // are read again after the next reposition.
    const std::size_t whole = static_cast<std::size_t>(source_->gcount()) / format.blockAlign;
    if (whole < frames) positioned_ = false;  // a partial frame was consumed
    decode(format, stored_.data(), whole * format.channels, out.data());
    frame_ += whole;
    return whole * outFrameBytes;
}

WaveReader openWaveFile(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return WaveReader(WaveVerdict::NotAFile);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
    // One test covers both a failed size query and a failed open.
    if (error || !*file) return WaveReader(WaveVerdict::Unreadable);
    return WaveReader(std::move(file), size);
}

WaveReader awaitOpening(std::function<WaveReader()> open, std::chrono::milliseconds patience,
                        const KeepWaiting& keepWaiting) {
    // Shared with the opening thread, which may outlive the wait.
    struct Opening {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<WaveReader> reader;
    };
    const auto opening = std::make_shared<Opening>();
    std::thread([opening, open = std::move(open)] {
        WaveReader reader = open();
        const std::lock_guard lock(opening->mutex);
        opening->reader.emplace(std::move(reader));
        opening->done.notify_all();
    }).detach();
    // Often enough that a stop waits no longer than a frame would.
    constexpr std::chrono::milliseconds kAskEvery{10};
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock lock(opening->mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto until = keepWaiting ? std::min(deadline, now + kAskEvery) : deadline;
        if (opening->done.wait_until(lock, until, [&] { return opening->reader.has_value(); }))
            return std::move(*opening->reader);
        if (std::chrono::steady_clock::now() >= deadline) return WaveReader(WaveVerdict::NotDelivered);
        lock.unlock();
        const bool waitOn = keepWaiting();
        lock.lock();
        if (!waitOn && !opening->reader.has_value()) return WaveReader(WaveVerdict::NotDelivered);
    }
}

WaveReader openWaveFileWithin(const std::string& path, std::chrono::milliseconds patience,
                              const KeepWaiting& keepWaiting) {
    return awaitOpening([path] { return openWaveFile(path); }, patience, keepWaiting);
}

}  // namespace orvanth::audio
