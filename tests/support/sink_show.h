#pragma once
// The demo's music as the private sound server's sink played it: the show played for some seconds at full size
// through one of SDL's drivers while the sink is recorded, and the recording followed through the soundtrack. Used
// by the end-to-end sound test and by the dropout benchmark.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/private_sound_server.h"
#include "tests/support/process.h"

namespace orvanth::test {

inline constexpr std::size_t kSinkRate = 44100;
inline constexpr std::size_t kSinkFrameBytes = 4;  // 16-bit stereo

struct Heard {
    std::size_t compared = 0;        // frames of the recording compared, from its first sound on
    std::size_t addedSilences = 0;   // runs of silence (a millisecond or more) where the soundtrack has sound
    std::size_t jumps = 0;           // places where the sound goes on from another place in the soundtrack
    bool lost = false;               // a place where it goes on with something that is not the soundtrack at all
    std::size_t lostAt = 0;
};

// Follows what the sink played through the soundtrack from the first sound of each (so a shift does not count), up
// to a tenth of a second before the last sound the sink played (the demo was stopped there). Both are 16-bit stereo
// frames.
Heard followTheSoundtrack(const std::string& recorded, const std::string& soundtrack);

// The samples of a 16-bit wave file.
std::string waveSamples(const std::filesystem::path& file);

struct SinkShow {
    std::string problem;           // why the show could not be recorded; empty when it was
    std::optional<ProcessEnd> end;  // how the demo ended after the SIGTERM
    std::string demoStderr;
    Heard heard;
};

struct ShowOptions {
    const char* sdlDriver = "pipewire";  // SDL_AUDIODRIVER
    int width = 1280;  // the display's size, which the demo draws at
    int height = 720;
    double seconds = 16.0;  // of sound taken by the sink's recorder from the moment the demo's stream plays
    std::filesystem::path program;  // the demo; empty: the one in the run folder
};

// Plays the demo with the run folder's data files (linked into `scratch`) on a display of its own, records the
// sink for the show's seconds, then stops the demo with SIGTERM and follows the recording through the soundtrack.
SinkShow recordShow(const PrivateSoundServer& server, const std::filesystem::path& scratch, const ShowOptions& show);

}  // namespace orvanth::test
