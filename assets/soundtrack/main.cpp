// Renders the demo's soundtrack and writes it as a 44.1 kHz, 16-bit stereo wave file:
//   orvanth-soundtrack <output.wav>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "assets/soundtrack/mixdown.h"
#include "assets/soundtrack/score.h"

namespace {

// Shifting out the lowest byte first gives the same file on any host byte order: 44100 (0xAC44) in
// four bytes becomes 44 AC 00 00.
void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

std::string waveHeader(std::uint32_t dataBytes) {
    constexpr std::uint32_t channels = 2, bytesPerSample = 2;
    std::string header = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    appendLittleEndian(header, 36 + dataBytes, 4);
    header += "WAVEfmt ";
    appendLittleEndian(header, 16, 4);
    appendLittleEndian(header, 1, 2);  // integer PCM
    appendLittleEndian(header, channels, 2);
    appendLittleEndian(header, soundtrack::sampleRate, 4);
    appendLittleEndian(header, soundtrack::sampleRate * channels * bytesPerSample, 4);
    appendLittleEndian(header, channels * bytesPerSample, 2);
    appendLittleEndian(header, 8 * bytesPerSample, 2);
    header += "data";
    appendLittleEndian(header, dataBytes, 4);
    return header;
}

}  // namespace

// Renders the score into the buses, mixes them down and streams the result to the file named on
// the command line. The mixed track lives inside the buses, so they must outlast the writing.
// Returns 2 for wrong usage and 1 when writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.wav>\n", argv[0]);
        return 2;
    }
    soundtrack::Buses buses(soundtrack::frameAt(soundtrack::trackSeconds));
    soundtrack::writeScore(buses);
    const soundtrack::Stereo& track = soundtrack::mixdown(buses);

    std::ofstream out(argv[1], std::ios::binary);
    const std::string header = waveHeader(static_cast<std::uint32_t>(track.frames() * 4));
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Interleaved 16-bit little-endian samples, a block at a time.
    std::string block;
    for (std::size_t i = 0; i < track.frames(); ++i) {
        // Mixdown keeps samples within ±0.89, so the rounded value fits 16 bits: 0.89 becomes
        // 29163.
        for (float sample : {track.left[i], track.right[i]})
            appendLittleEndian(block, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767.0f))), 2);
        // Flushes every 16384 frames, and at the last frame for the remainder.
        if (block.size() >= 1u << 16 || i + 1 == track.frames()) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    // Closing first flushes buffered data, so the check below also catches late write errors as
    // well as a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
