// Writes the fuzzers' seed corpus, made afresh by the build rather than kept as binary files:
//   <out>/strip: small real images in the formats the library reads, and tiny files declaring enormous ones;
//   <out>/wave: small wave files in the encodings a soundtrack may use, whole and cut short;
//   <out>/mci: command strings, understood and refused.
#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fixtures/encoded_image.h"
#include "tests/fixtures/oversized_images.h"
#include "tests/support/wave_fixtures.h"

namespace {

namespace fs = std::filesystem;
// The seed writer links none of the tests' libraries: its one file writer is here.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copying the range rather than a C string keeps zero bytes, which binary image data is full of,
// so the file gets exactly bytes.size() bytes.
void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A small image with a gradient in every channel, saved in `format` through the library itself.
void writeImage(const fs::path& folder, FREE_IMAGE_FORMAT format, FREE_IMAGE_TYPE type, int bpp, const char* name) {
    // The depth counts for FIT_BITMAP only; the other types fix their own, so the callers pass the
    // matching value, such as 4 x 16 = 64 for FIT_RGBA16. An odd width of 13 leaves padding in
    // many layouts: at 24 bits a row holds 39 bytes in a pitch of 40.
    FIBITMAP* image = FreeImage_AllocateT(type, 13, 5, bpp);
    if (image == nullptr) return;
    for (unsigned y = 0; y < 5; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, static_cast<int>(y));
        // FreeImage_GetLine is the row's length in bytes without padding, so this fills raw bytes
        // whatever the pixel type: at 4 bits each byte holds two palette indices, and in the float
        // types four bytes make one value. The cast wraps at 256: i = 15, y = 1 gives 286, stored
        // as 30.
        for (unsigned i = 0; i < FreeImage_GetLine(image); ++i) line[i] = static_cast<BYTE>(i * 17 + y * 31);
    }
    const std::vector<std::uint8_t> bytes = orvanth::fixtures::encodedImage(image, format);
    // The bitmap is still owned here after encoding, and releasing it before the check covers both
    // ways out.
    FreeImage_Unload(image);
    // A format that yields no bytes costs only its own seed: it is reported, and the run goes on.
    if (bytes.empty()) {
        std::fprintf(stderr, "make_seeds: the library did not write %s\n", name);
        return;
    }
    writeBytes(folder / name, bytes);
}

void stripSeeds(const fs::path& folder) {
    writeImage(folder, FIF_PNG, FIT_BITMAP, 32, "rgba.png");
    writeImage(folder, FIF_PNG, FIT_BITMAP, 8, "grey.png");
    writeImage(folder, FIF_PNG, FIT_RGBA16, 64, "rgba16.png");
    writeImage(folder, FIF_BMP, FIT_BITMAP, 24, "rgb.bmp");
    writeImage(folder, FIF_BMP, FIT_BITMAP, 4, "palette4.bmp");
    writeImage(folder, FIF_GIF, FIT_BITMAP, 8, "palette.gif");
    writeImage(folder, FIF_JPEG, FIT_BITMAP, 24, "rgb.jpg");
    writeImage(folder, FIF_TARGA, FIT_BITMAP, 32, "rgba.tga");
    writeImage(folder, FIF_TIFF, FIT_FLOAT, 32, "float.tif");
    writeImage(folder, FIF_TIFF, FIT_RGBAF, 128, "rgbaf.tif");
    writeImage(folder, FIF_PPMRAW, FIT_BITMAP, 24, "rgb.ppm");
    writeImage(folder, FIF_PGMRAW, FIT_BITMAP, 8, "grey.pgm");
    writeImage(folder, FIF_PFM, FIT_RGBF, 96, "rgbf.pfm");
    writeImage(folder, FIF_HDR, FIT_RGBF, 96, "rgbf.hdr");
    writeImage(folder, FIF_PSD, FIT_BITMAP, 32, "rgba.psd");
    // These are ready-made file bytes, so no bitmap of the declared size is ever allocated. The
    // format serves as the file extension and must differ between entries, or one would overwrite
    // another.
    for (const auto& image : orvanth::fixtures::oversizedImages()) writeBytes(folder / ("oversized." + image.format), image.bytes);
}

void waveSeeds(const fs::path& folder) {
    using namespace orvanth::test;
    // Each layout gives the format tag, channels, sample rate and bits per sample; 6 and 7 are the
    // standard wave tags for A-law and mu-law.
    const struct {
        const char* name;
        WaveLayout layout;
    } layouts[] = {
        {"pcm16-stereo-44100.wav", {wavePcm, 2, 44100, 16}},
        {"pcm8-mono-8000.wav", {wavePcm, 1, 8000, 8}},
        {"pcm24-stereo-48000.wav", {wavePcm, 2, 48000, 24}},
        {"pcm32-mono-22050.wav", {wavePcm, 1, 22050, 32}},
        {"float-stereo-44100.wav", {waveFloat, 2, 44100, 32}},
        {"alaw-mono-8000.wav", {6, 1, 8000, 8}},
        {"mulaw-stereo-8000.wav", {7, 2, 8000, 8}},
    };
    for (const auto& l : layouts) {
        const std::string whole = waveFileBytes(l.layout, toneSamples(l.layout, 0.01));
        writeFile(folder / l.name, whole);
        // Keeps the first half, rounded down, so the sizes declared at the start promise more than
        // the file holds.
        writeFile(folder / (std::string("cut-") + l.name), whole.substr(0, whole.size() / 2));
    }
}

void mciSeeds(const fs::path& folder) {
    const char* commands[] = {
        "open \"soundtrack.wav\" type waveaudio alias wav",
        "open plain.wav type WaveAudio alias X",
        "  open\t\"a b.wav\"   alias  wav type waveaudio ",
        "play wav notify",
        "play wav",
        "close wav",
        "open \"soundtrack.wav type waveaudio alias wav",
        "open \"sound\"track.wav\" type waveaudio alias wav",
        "play wav from 0",
        "open \"\" type sequencer alias wav shareable",
    };
    // Files are numbered in array order, command0 to command9, so inserting a command renames the
    // seeds after it.
    int n = 0;
    for (const char* command : commands) writeFile(folder / ("command" + std::to_string(n++)), command);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1];
    // The seed functions rely on their folder being there. Missing parents are made too, an
    // existing folder is accepted, and a failure throws and ends the program.
    for (const char* corpus : {"strip", "wave", "mci"}) fs::create_directories(out / corpus);
    stripSeeds(out / "strip");
    waveSeeds(out / "wave");
    mciSeeds(out / "mci");
    return 0;
}
