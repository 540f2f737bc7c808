#pragma once
// What a wave file may cost, judged from its header before any sample is read: a soundtrack that would take too
// long to decode or too much memory, or that plays at a rate no real soundtrack has, is refused at once.
#include <SDL.h>

#include <cstdint>

namespace orvanth::platform {

// Sample rates a soundtrack may have, in Hz. Far lower rates would also make the audio device's buffers last
// seconds, and closing the device waits for the one being played.
inline constexpr std::uint32_t kLowestWaveRate = 8000;
inline constexpr std::uint32_t kHighestWaveRate = 192000;
// The longest soundtrack, in seconds, and the most memory its decoded samples may take.
inline constexpr std::uint64_t kLongestWaveSeconds = 3600;
inline constexpr std::uint64_t kLargestDecodedWaveBytes = std::uint64_t{1} << 30;

enum class WaveVerdict {
    Playable,
    NotAWave,          // no RIFF/WAVE header with a format chunk and then a data chunk
    UnusualRate,       // outside kLowestWaveRate .. kHighestWaveRate
    DataBeyondFile,    // the data chunk declares more bytes than the file holds
    TooLong,           // more than kLongestWaveSeconds
    TooLargeDecoded,   // more than kLargestDecodedWaveBytes once decoded
};

// Reads the header from the start of `file` (and leaves the position wherever it stopped).
WaveVerdict judgeWaveHeader(SDL_RWops* file);

}  // namespace orvanth::platform
