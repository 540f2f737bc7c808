#pragma once
// What a wave file may cost, judged from its header before any sample is read: a soundtrack that plays at a rate
// no real soundtrack has, lasts too long, declares more data than the file holds or is in an encoding we do not
// decode is refused at once. Every reader of the soundtrack (the demo's wave device, the tools) applies these.
#include <chrono>
#include <cstdint>
#include <istream>
#include <string>

namespace orvanth::audio {

// Sample rates a soundtrack may have, in Hz. Far lower rates would also make the audio device's buffers last
// seconds, and closing the device waits for the one being played.
inline constexpr std::uint32_t kLowestWaveRate = 8000;
inline constexpr std::uint32_t kHighestWaveRate = 192000;
// The longest soundtrack, in seconds, and the most its decoded samples may take.
inline constexpr std::uint64_t kLongestWaveSeconds = 3600;
// How long an open waits for a header from a disk that does not answer: what a start-up can afford.
inline constexpr std::chrono::milliseconds kLongestWaitForAWaveHeader{3000};
inline constexpr std::uint64_t kLargestDecodedWaveBytes = std::uint64_t{1} << 30;
// The most channels an audio device is asked for.
inline constexpr std::uint16_t kMostWaveChannels = 8;

enum class WaveVerdict {
    Playable,
    NotAFile,          // missing, a folder, a pipe or a device: not a regular file
    Unreadable,        // a file that cannot be opened for reading
    NotAWave,          // no RIFF/WAVE header with a format chunk and then a data chunk, or a format that makes no sense
    OtherEncoding,     // an encoding other than PCM of 8 to 32 bits, 32-bit float, A-law and µ-law
    UnusualRate,       // outside kLowestWaveRate .. kHighestWaveRate
    NoSound,           // the data chunk declares not one whole frame
    DataBeyondFile,    // the data chunk declares more bytes than the file holds
    TooLong,           // more than kLongestWaveSeconds
    TooLargeDecoded,   // more than kLargestDecodedWaveBytes once decoded
    NotDelivered,      // the header did not come from the disk in the time an open may wait (a read that never returns)
};

// Why a file with this verdict cannot be played, as the end of a sentence that names the file ("is not a wave
// file"); empty for a playable one.
std::string verdictText(WaveVerdict verdict);

// How the samples are stored in the file.
enum class WaveEncoding { Pcm, Float, ALaw, MuLaw };

// How decoded samples are laid out in memory (native byte order, channels interleaved): 8-bit PCM stays unsigned
// bytes, 16-bit PCM and the two companded encodings give 16-bit integers, 24- and 32-bit PCM 32-bit integers
// (24-bit samples in the top bytes), float stays float.
enum class SampleType { U8, S16, S32, F32 };

struct WaveFormat {
    WaveEncoding encoding = WaveEncoding::Pcm;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bitsPerSample = 0;  // as stored in the file
    std::uint16_t blockAlign = 0;     // bytes of one frame in the file
};

std::uint32_t bytesPerSample(SampleType type);
SampleType decodedType(const WaveFormat& format);

struct WaveHeader {
    WaveVerdict verdict = WaveVerdict::NotAWave;
    WaveFormat format;                  // meaningful when playable
    std::uint64_t dataOffset = 0;       // where the samples start in the file
    std::uint64_t frames = 0;           // whole frames the data chunk holds
};

// Reads the header from the start of `file`, which holds `fileBytes` in all (the data is not read: its presence
// is judged from the size). Leaves the position wherever it stopped.
WaveHeader judgeWaveHeader(std::istream& file, std::uint64_t fileBytes);

}  // namespace orvanth::audio
