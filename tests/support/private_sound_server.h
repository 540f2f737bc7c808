#pragma once
// A sound server of one test's own: PipeWire with its session manager (WirePlumber) and its PulseAudio service, in
// a private runtime folder with configuration of its own, and one null sink, "test-sink", at 44.1 kHz. Nothing of
// the machine's own sound session is used, and it needs no session bus (so it runs as root in CI).
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace orvanth::test {

class PrivateSoundServer {
public:
    // Starts the three in a fresh folder of their own under the system's temporary folder (the servers' socket
    // paths must stay short) and waits until the sink is the default one. The folder goes with the server.
    PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;
    ~PrivateSoundServer();

    bool running() const { return running_; }
    // What the servers said, for a failing test's message.
    std::string problem() const;
    // What a client needs to reach this server and no other.
    const std::map<std::string, std::optional<std::string>>& environment() const { return environment_; }
    // Runs the graph at `frames` frames a cycle from now on, whatever its clients ask for (0: as they ask).
    bool forceQuantum(int frames);
    // Stops all three at once: a sound server gone mid-show.
    void stop();

private:
    std::filesystem::path folder_;
    std::map<std::string, std::optional<std::string>> environment_;
    std::vector<std::unique_ptr<ChildProcess>> servers_;
    bool running_ = false;
};

// Streams that play into the server's sink now, by the PulseAudio service's count.
int playingStreams(const PrivateSoundServer& server);

// Records what the sink plays (16-bit stereo at 44.1 kHz) into a WAV file until stopped or destroyed.
class SinkRecording {
public:
    SinkRecording(const PrivateSoundServer& server, const std::filesystem::path& file);
    ~SinkRecording();
    // Waits until the recorder takes from the sink.
    bool started();
    // Ends the recording and returns its frames, 4 bytes each.
    std::string stop();

private:
    const PrivateSoundServer& server_;
    std::filesystem::path file_;
    std::unique_ptr<ChildProcess> recorder_;
};

}  // namespace orvanth::test
