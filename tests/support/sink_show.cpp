#include "tests/support/sink_show.h"

#include <signal.h>

#include <chrono>
#include <thread>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/virtual_display.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool silentFrame(const std::string& frames, std::size_t frame) {
    return frames.compare(frame * kSinkFrameBytes, kSinkFrameBytes, std::string(kSinkFrameBytes, '\0')) == 0;
}

}  // namespace

std::string waveSamples(const fs::path& file) {
    const std::string bytes = readFile(file);
    const std::size_t data = bytes.find("data", 12);
    return data == std::string::npos ? std::string() : bytes.substr(data + 8);
}

// Where the two part, either the sink played silence the soundtrack does not have there (the soundtrack then goes on
// later by as much), or it went on from elsewhere in the soundtrack (a jump, found within a second either way).
Heard followTheSoundtrack(const std::string& recorded, const std::string& soundtrack) {
    Heard heard;
    const std::size_t recordedFrames = recorded.size() / kSinkFrameBytes;
    const auto soundFrames = static_cast<long long>(soundtrack.size() / kSinkFrameBytes);
    std::size_t r = 0, last = recordedFrames;
    long long s = 0;
    while (r < recordedFrames && silentFrame(recorded, r)) ++r;
    while (s < soundFrames && silentFrame(soundtrack, static_cast<std::size_t>(s))) ++s;
    while (last > r && silentFrame(recorded, last - 1)) --last;
    if (last < r + kSinkRate / 10) return heard;
    last -= kSinkRate / 10;
    const auto same = [&](std::size_t at, long long in) {
        return in >= 0 && in < soundFrames &&
               recorded.compare(at * kSinkFrameBytes, kSinkFrameBytes, soundtrack,
                                static_cast<std::size_t>(in) * kSinkFrameBytes, kSinkFrameBytes) == 0;
    };
    long long offset = s - static_cast<long long>(r);  // soundtrack frame = recorded frame + offset
    for (std::size_t at = r; at < last && static_cast<long long>(at) + offset < soundFrames; ++at) {
        if (same(at, static_cast<long long>(at) + offset)) continue;
        if (silentFrame(recorded, at)) {
            std::size_t end = at;
            while (end < last && silentFrame(recorded, end)) ++end;
            if (end - at >= kSinkRate / 1000) ++heard.addedSilences;
            offset -= static_cast<long long>(end - at);
            at = end - 1;
            continue;
        }
        constexpr std::size_t kMatch = 64;
        bool found = false;
        for (long long shift = -static_cast<long long>(kSinkRate); shift <= static_cast<long long>(kSinkRate) && !found;
             ++shift) {
            found = at + kMatch < last;
            for (std::size_t i = 0; found && i < kMatch; ++i)
                found = same(at + i, static_cast<long long>(at + i) + offset + shift);
            if (found) offset += shift;
        }
        if (!found) {
            heard.lost = true;
            heard.lostAt = at - r;
            break;
        }
        ++heard.jumps;
    }
    heard.compared = last - r;
    return heard;
}

SinkShow recordShow(const PrivateSoundServer& server, const fs::path& scratch, const ShowOptions& wanted) {
    SinkShow show;
    VirtualDisplay display(wanted.width, wanted.height);
    if (!display.running()) {
        show.problem = "the virtual display did not start";
        return show;
    }
    const fs::path folder = scratch / "run";
    fs::create_directories(folder);
    for (const char* file : {kShoutOutStripFile, kSoundtrackFile}) fs::create_symlink(runDir() / file, folder / file);
    const fs::path sink = scratch / "sink.wav";
    SinkRecording recording(server, sink);
    if (!recording.started()) {
        show.problem = "the recorder never took from the sink";
        return show;
    }

    ProcessOptions options;
    options.program = wanted.program.empty() ? runDir() / "orvanth" : wanted.program;
    options.workingDirectory = folder;
    options.environment = server.environment();
    options.environment["DISPLAY"] = display.name();
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["SDL_AUDIODRIVER"] = wanted.sdlDriver;
    ChildProcess demo(options);
    // The seconds are counted in what the recorder has taken since the demo's stream began to play.
    const auto showBytes = static_cast<std::uintmax_t>(wanted.seconds * kSinkRate) * kSinkFrameBytes;
    const auto sinkBytes = [&] {
        std::error_code ignored;
        const std::uintmax_t size = fs::file_size(sink, ignored);
        return ignored ? std::uintmax_t{0} : size;
    };
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (playingStreams(server) == 0 && !demo.waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::uintmax_t before = sinkBytes();
    while (sinkBytes() < before + showBytes && !demo.waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    demo.sendSignal(SIGTERM);
    show.end = demo.waitForEnd(60s);
    show.demoStderr = demo.stderrText();
    show.heard = followTheSoundtrack(recording.stop(), waveSamples(runDir() / kSoundtrackFile));
    return show;
}

}  // namespace orvanth::test
