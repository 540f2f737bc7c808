#include "platform/wave_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace orvanth::platform {
namespace {

// Real files keep their format and data chunks among the first few; the walk is bounded so that a file of tiny
// chunks costs no more than any other.
constexpr int kMostChunksBeforeData = 64;

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kMsAdpcm = 2;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;
constexpr std::uint16_t kImaAdpcm = 0x11;
constexpr std::uint16_t kExtensible = 0xFFFE;

std::uint16_t le16(const Uint8* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
std::uint32_t le32(const Uint8* bytes) { return le16(bytes) | static_cast<std::uint32_t>(le16(bytes + 2)) << 16; }

bool readExactly(SDL_RWops* file, Uint8* into, std::size_t size) { return SDL_RWread(file, into, 1, size) == size; }

struct WaveFormat {
    std::uint16_t encoding = 0;  // the extensible format's sub-format already resolved
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bitsPerSample = 0;
};

struct WaveLayout {
    WaveFormat format;
    std::uint64_t dataEnd = 0;  // file offset just past the declared data
    std::uint64_t dataBytes = 0;
};

std::optional<WaveFormat> readFormatChunk(SDL_RWops* file, std::uint32_t size) {
    std::array<Uint8, 40> bytes{};
    const std::size_t wanted = std::min<std::size_t>(size, bytes.size());
    if (wanted < 16 || !readExactly(file, bytes.data(), wanted)) return std::nullopt;
    WaveFormat format{le16(&bytes[0]), le16(&bytes[2]), le32(&bytes[4]), le16(&bytes[14])};
    if (format.encoding == kExtensible) {
        if (wanted < 40) return std::nullopt;
        format.encoding = le16(&bytes[24]);  // the first two bytes of the sub-format's GUID
    }
    return format;
}

// Walks the chunks after the RIFF/WAVE header up to the data chunk, which must come after the format chunk.
std::optional<WaveLayout> readLayout(SDL_RWops* file) {
    std::array<Uint8, 12> riff{};
    if (!readExactly(file, riff.data(), riff.size()) || std::memcmp(&riff[0], "RIFF", 4) != 0 ||
        std::memcmp(&riff[8], "WAVE", 4) != 0) {
        return std::nullopt;
    }
    std::optional<WaveFormat> format;
    for (int chunk = 0; chunk < kMostChunksBeforeData; ++chunk) {
        std::array<Uint8, 8> head{};
        if (!readExactly(file, head.data(), head.size())) return std::nullopt;
        const std::uint32_t size = le32(&head[4]);
        const Sint64 start = SDL_RWtell(file);
        if (std::memcmp(&head[0], "data", 4) == 0) {
            if (!format) return std::nullopt;
            return WaveLayout{*format, static_cast<std::uint64_t>(start) + size, size};
        }
        if (std::memcmp(&head[0], "fmt ", 4) == 0) {
            format = readFormatChunk(file, size);
            if (!format) return std::nullopt;
        }
        // Chunks are padded to an even length.
        if (SDL_RWseek(file, start + size + (size & 1u), RW_SEEK_SET) < 0) return std::nullopt;
    }
    return std::nullopt;
}

// Bits per sample in the file and bytes per sample once SDL has decoded it; 0 for encodings it cannot decode.
struct SampleSizes {
    std::uint32_t encodedBits = 0;
    std::uint32_t decodedBytes = 0;
};

SampleSizes sampleSizes(const WaveFormat& format) {
    switch (format.encoding) {
        case kPcm: return {format.bitsPerSample, format.bitsPerSample <= 8 ? 1u : format.bitsPerSample <= 16 ? 2u : 4u};
        case kFloat: return {format.bitsPerSample, 4};
        case kALaw:
        case kMuLaw: return {8, 2};
        case kMsAdpcm:
        case kImaAdpcm: return {4, 2};  // block headers hold fewer samples per byte than the 4-bit codes
        default: return {};
    }
}

}  // namespace

WaveVerdict judgeWaveHeader(SDL_RWops* file) {
    const std::optional<WaveLayout> layout = readLayout(file);
    if (!layout) return WaveVerdict::NotAWave;
    const WaveFormat& format = layout->format;
    const SampleSizes sizes = sampleSizes(format);
    if (format.channels == 0 || sizes.encodedBits == 0) return WaveVerdict::NotAWave;
    if (format.rate < kLowestWaveRate || format.rate > kHighestWaveRate) return WaveVerdict::UnusualRate;
    const Sint64 fileSize = SDL_RWsize(file);
    if (fileSize < 0 || layout->dataEnd > static_cast<std::uint64_t>(fileSize)) return WaveVerdict::DataBeyondFile;
    // The most frames the data can hold: padding and block headers only make for fewer.
    const std::uint64_t frames = layout->dataBytes * 8 / (std::uint64_t{sizes.encodedBits} * format.channels);
    if (frames > kLongestWaveSeconds * format.rate) return WaveVerdict::TooLong;
    if (frames * format.channels * sizes.decodedBytes > kLargestDecodedWaveBytes) return WaveVerdict::TooLargeDecoded;
    return WaveVerdict::Playable;
}

}  // namespace orvanth::platform
