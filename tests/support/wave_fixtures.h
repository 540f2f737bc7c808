#pragma once
// Small wave files written byte by byte, and what an audio device received. Header-only: the fuzz targets' seed
// writer uses them too, without the tests' libraries.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvanth::test {

constexpr std::uint16_t wavePcm = 1;
constexpr std::uint16_t waveFloat = 3;

struct WaveLayout {
    std::uint16_t encoding = wavePcm;
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t bitsPerSample = 16;
};

inline void appendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

// The 44 bytes of a RIFF/WAVE header whose data chunk declares `dataBytes`.
inline std::string waveHeaderBytes(const WaveLayout& layout, std::uint32_t dataBytes) {
    const std::uint32_t blockAlign = layout.channels * (layout.bitsPerSample / 8u);
    std::string out = "RIFF";
    appendLittleEndian(out, 36u + std::uint64_t{dataBytes}, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);
    appendLittleEndian(out, layout.encoding, 2);
    appendLittleEndian(out, layout.channels, 2);
    appendLittleEndian(out, layout.rate, 4);
    appendLittleEndian(out, layout.rate * blockAlign, 4);
    appendLittleEndian(out, blockAlign, 2);
    appendLittleEndian(out, layout.bitsPerSample, 2);
    out += "data";
    appendLittleEndian(out, dataBytes, 4);
    return out;
}

// A complete RIFF/WAVE file around the given sample bytes.
inline std::string waveFileBytes(const WaveLayout& layout, const std::string& samples) {
    return waveHeaderBytes(layout, static_cast<std::uint32_t>(samples.size())) + samples;
}

// A mono 16-bit wave file of `seconds` seconds, a quiet rising saw, written at `file`.
inline std::filesystem::path writeWavFixture(const std::filesystem::path& file, double seconds, int rate = 8000) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string bytes;
    for (std::uint32_t i = 0; i < samples; ++i) {
        appendLittleEndian(bytes, static_cast<std::uint16_t>(static_cast<int>((i * 37) % 4000) - 2000), 2);
    }
    const WaveLayout layout{wavePcm, 1, static_cast<std::uint32_t>(rate), 16};
    const std::string fileBytes = waveFileBytes(layout, bytes);
    std::ofstream(file, std::ios::binary).write(fileBytes.data(), static_cast<std::streamsize>(fileBytes.size()));
    return file;
}

// 16-bit stereo frames that each tell where they stand, none of them silent: frame i holds i % 32767 + 1 on the
// left and i / 32767 + 1 on the right, so a frame played at another place than its own shows.
inline std::string numberedFrames(std::size_t frames) {
    std::string out;
    for (std::size_t i = 0; i < frames; ++i) {
        appendLittleEndian(out, i % 32767 + 1, 2);
        appendLittleEndian(out, i / 32767 + 1, 2);
    }
    return out;
}

// Which of numberedFrames' frames these 4 bytes are.
inline std::size_t numberedFrameIndex(const std::string& frame) {
    const auto value = [&](std::size_t at) {
        return std::size_t{static_cast<unsigned char>(frame[at])} | std::size_t{static_cast<unsigned char>(frame[at + 1])} << 8;
    };
    return (value(2) - 1) * 32767 + value(0) - 1;
}

// A tone that never rests on zero, so leading or trailing silence can be told apart from the sound, in the
// layout's sample encoding.
inline std::string toneSamples(const WaveLayout& layout, double seconds) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * layout.rate));
    std::string out;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::uint16_t channel = 0; channel < layout.channels; ++channel) {
            const double phase = 2.0 * 3.14159265358979 * (330.0 + 110.0 * channel) * static_cast<double>(frame) / layout.rate;
            const double value = 0.25 + 0.5 * std::sin(phase) * (0.3 + 0.7 * static_cast<double>(frame) / static_cast<double>(frames));
            if (layout.encoding == waveFloat) {
                const float sample = static_cast<float>(value);
                std::uint32_t bits;
                static_assert(sizeof bits == sizeof sample);
                std::memcpy(&bits, &sample, sizeof bits);
                appendLittleEndian(out, bits, 4);
            } else if (layout.bitsPerSample == 8) {
                out.push_back(static_cast<char>(static_cast<std::uint8_t>(std::lround(128.0 + 127.0 * value))));
            } else {
                const int bits = layout.bitsPerSample;
                const auto scaled = static_cast<std::int64_t>(std::llround(value * static_cast<double>((1LL << (bits - 1)) - 1)));
                appendLittleEndian(out, static_cast<std::uint64_t>(scaled), bits / 8);
            }
        }
    }
    return out;
}

// What an audio device received after the silence it plays while paused, from the first frame holding sound.
inline std::string playedAfterLeadingSilence(const std::string& played, std::size_t frameBytes) {
    std::size_t start = 0;
    while (start < played.size() && played[start] == '\0') ++start;
    return played.substr(start - start % frameBytes);
}

}  // namespace orvanth::test
