#include "audio/wave_header.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace orvanth::audio {
namespace {

// Real files keep their format and data chunks among the first few; the walk is bounded so that a file of tiny
// chunks costs no more than any other.
constexpr int kMostChunksBeforeData = 64;

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kALaw = 6;
constexpr std::uint16_t kMuLaw = 7;
constexpr std::uint16_t kExtensible = 0xFFFE;

using Bytes = unsigned char;

// The bytes 0x44 0xAC give 0xAC44, which is 44100.
std::uint16_t le16(const Bytes* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
std::uint32_t le32(const Bytes* bytes) { return le16(bytes) | static_cast<std::uint32_t>(le16(bytes + 2)) << 16; }

// A short read counts as failure, so a truncated header is never judged from partly filled bytes.
bool readExactly(std::istream& file, Bytes* into, std::size_t size) {
    file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(file.gcount()) == size;
}

// The format chunk as stored: the extensible format's sub-format already resolved.
struct StoredFormat {
    std::uint16_t encoding = 0;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

// Reads at most 40 bytes of the chunk and needs at least 16, the length of the basic fields.
// Anything longer is left for the caller, which seeks to the next chunk from its declared size.
std::optional<StoredFormat> readFormatChunk(std::istream& file, std::uint32_t size) {
    std::array<Bytes, 40> bytes{};
    const std::size_t wanted = std::min<std::size_t>(size, bytes.size());
    if (wanted < 16 || !readExactly(file, bytes.data(), wanted)) return std::nullopt;
    StoredFormat format{le16(&bytes[0]), le16(&bytes[2]), le32(&bytes[4]), le16(&bytes[12]), le16(&bytes[14])};
    if (format.encoding == kExtensible) {
        // The sub-format's 16 bytes start at offset 24, so the extensible form is complete only at
        // 40 bytes.
        if (wanted < 40) return std::nullopt;
        format.encoding = le16(&bytes[24]);  // the first two bytes of the sub-format's GUID
    }
    return format;
}

struct Layout {
    StoredFormat format;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataBytes = 0;
};

// Walks the chunks after the RIFF/WAVE header up to the data chunk, which must come after the format chunk.
std::optional<Layout> readLayout(std::istream& file) {
    std::array<Bytes, 12> riff{};
    if (!readExactly(file, riff.data(), riff.size()) || std::memcmp(&riff[0], "RIFF", 4) != 0 ||
        std::memcmp(&riff[8], "WAVE", 4) != 0) {
        return std::nullopt;
    }
    // Kept in 64 bits, since a chunk's 32-bit size added to its start could wrap a narrower
    // position.
    std::uint64_t position = riff.size();
    std::optional<StoredFormat> format;
    for (int chunk = 0; chunk < kMostChunksBeforeData; ++chunk) {
        std::array<Bytes, 8> head{};
        if (!readExactly(file, head.data(), head.size())) return std::nullopt;
        const std::uint32_t size = le32(&head[4]);
        const std::uint64_t start = position + head.size();
        if (std::memcmp(&head[0], "data", 4) == 0) {
            if (!format) return std::nullopt;
            // The size is passed on as declared; whether the file really holds that much is
            // checked by judgeWaveHeader.
            return Layout{*format, start, size};
        }
        if (std::memcmp(&head[0], "fmt ", 4) == 0) {
            format = readFormatChunk(file, size);
            if (!format) return std::nullopt;
        }
        // Chunks are padded to an even length.
        position = start + size + (size & 1u);
        // Seeking from the computed position works however much of the chunk was read. A chunk of
        // 5 bytes starting at 20 is followed by a padding byte, so the next header is at 26.
        if (!file.seekg(static_cast<std::streamoff>(position))) return std::nullopt;
    }
    return std::nullopt;
}

// The encoding, when it is one we decode with a sample size it allows.
std::optional<WaveEncoding> encodingOf(const StoredFormat& stored) {
    switch (stored.encoding) {
        case kPcm:
            // Whole bytes only: 8, 16, 24 and 32 bits pass, while 12 or 20 are refused.
            if (stored.bitsPerSample % 8 == 0 && stored.bitsPerSample >= 8 && stored.bitsPerSample <= 32)
                return WaveEncoding::Pcm;
            return std::nullopt;
        case kFloat: return stored.bitsPerSample == 32 ? std::optional(WaveEncoding::Float) : std::nullopt;
        case kALaw: return stored.bitsPerSample == 8 ? std::optional(WaveEncoding::ALaw) : std::nullopt;
        case kMuLaw: return stored.bitsPerSample == 8 ? std::optional(WaveEncoding::MuLaw) : std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace

std::string verdictText(WaveVerdict verdict) {
    switch (verdict) {
        case WaveVerdict::Playable: return "";
        case WaveVerdict::NotAFile: return "is not a file";
        case WaveVerdict::Unreadable: return "cannot be read";
        case WaveVerdict::NotAWave: return "is not a wave file";
        case WaveVerdict::OtherEncoding:
            return "is not in an encoding the demo plays (PCM of 8 to 32 bits, 32-bit float, A-law, mu-law)";
        case WaveVerdict::UnusualRate: return "plays at a rate outside 8 to 192 kHz";
        case WaveVerdict::NoSound: return "declares no sound (not one whole frame)";
        case WaveVerdict::DataBeyondFile: return "declares more sound than the file holds";
        case WaveVerdict::TooLong: return "lasts more than an hour";
        case WaveVerdict::TooLargeDecoded: return "holds more than 1 GiB of decoded sound";
        case WaveVerdict::NotDelivered:
            return "is not delivered by its disk (its header did not come within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kLongestWaitForAWaveHeader).count()) +
                   " s)";
    }
    return "";
}

std::uint32_t bytesPerSample(SampleType type) {
    switch (type) {
        case SampleType::U8: return 1;
        case SampleType::S16: return 2;
        case SampleType::S32:
        case SampleType::F32: return 4;
    }
    return 0;
}

SampleType decodedType(const WaveFormat& format) {
    switch (format.encoding) {
        case WaveEncoding::Pcm:
            // 24-bit samples have no type of their own and widen to 32 bits, so they take 4 bytes
            // each once decoded.
            return format.bitsPerSample == 8 ? SampleType::U8 : format.bitsPerSample == 16 ? SampleType::S16 : SampleType::S32;
        case WaveEncoding::Float: return SampleType::F32;
        case WaveEncoding::ALaw:
        case WaveEncoding::MuLaw: return SampleType::S16;
    }
    return SampleType::S16;
}

WaveHeader judgeWaveHeader(std::istream& file, std::uint64_t fileBytes) {
    WaveHeader header;
    const std::optional<Layout> layout = readLayout(file);
    if (!layout) return header;
    const StoredFormat& stored = layout->format;
    const std::optional<WaveEncoding> encoding = encodingOf(stored);
    if (stored.channels == 0 || stored.channels > kMostWaveChannels) return header;
    if (!encoding) {
        header.verdict = WaveVerdict::OtherEncoding;
        return header;
    }
    // One frame is one sample of each channel, nothing more.
    if (stored.blockAlign != stored.channels * (stored.bitsPerSample / 8u)) return header;
    header.format = {*encoding, stored.channels, stored.rate, stored.bitsPerSample, stored.blockAlign};
    header.dataOffset = layout->dataOffset;
    header.frames = layout->dataBytes / stored.blockAlign;
    if (stored.rate < kLowestWaveRate || stored.rate > kHighestWaveRate) {
        header.verdict = WaveVerdict::UnusualRate;
    } else if (header.frames == 0) {
        header.verdict = WaveVerdict::NoSound;
    } else if (layout->dataOffset + layout->dataBytes > fileBytes) {
        header.verdict = WaveVerdict::DataBeyondFile;
    } else if (header.frames > kLongestWaveSeconds * stored.rate) {
        header.verdict = WaveVerdict::TooLong;
    } else if (header.frames * stored.channels * bytesPerSample(decodedType(header.format)) > kLargestDecodedWaveBytes) {
        header.verdict = WaveVerdict::TooLargeDecoded;
    } else {
        header.verdict = WaveVerdict::Playable;
    }
    return header;
}

}  // namespace orvanth::audio
