#include "tests/support/files.h"
#include "tests/support/private_sound_server.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The sink, and the rate every stream is played at (so nothing is resampled and the samples arrive as sent).
constexpr const char* kPipeWireConfig = R"(context.properties = {
    default.clock.rate = 44100
    default.clock.allowed-rates = [ 44100 ]
}
context.objects = [
    { factory = adapter
        args = {
            factory.name   = support.null-audio-sink
            node.name      = "test-sink"
            media.class    = "Audio/Sink"
            audio.position = [ FL FR ]
            audio.rate     = 44100
            monitor.channel-volumes = true
        }
    }
]
)";

// No devices of the machine's, and nothing that needs a session bus; read before the stock 90-enable-all.lua.
constexpr const char* kSessionConfig = R"(alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
)";

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

std::unique_ptr<ChildProcess> startServer(const std::string& program,
                                          const std::map<std::string, std::optional<std::string>>& environment) {
    ProcessOptions options;
    options.program = program;
    options.environment = environment;
    return std::make_unique<ChildProcess>(options);
}

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() {
    std::string name = (fs::temp_directory_path() / "orvanth-sound-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) return;
    folder_ = name;
    const fs::path& folder = folder_;
    const fs::path run = folder / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    write(folder / "config" / "pipewire" / "pipewire.conf.d" / "test-sink.conf", kPipeWireConfig);
    write(folder / "config" / "wireplumber" / "main.lua.d" / "60-test.lua", kSessionConfig);
    write(folder / "config" / "wireplumber" / "bluetooth.lua.d" / "60-test.lua", "bluez_monitor.enabled = false\n");
    environment_ = {{"XDG_RUNTIME_DIR", run.string()},
                    {"PIPEWIRE_RUNTIME_DIR", run.string()},
                    {"PULSE_RUNTIME_PATH", (run / "pulse").string()},
                    {"XDG_CONFIG_HOME", (folder / "config").string()},
                    {"XDG_STATE_HOME", (folder / "state").string()},
                    {"HOME", folder.string()},
                    {"PIPEWIRE_REMOTE", std::nullopt},
                    {"PULSE_SERVER", std::nullopt},
                    {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
    servers_.push_back(startServer("pipewire", environment_));
    if (!waitUntil([&] { return fs::exists(run / "pipewire-0"); }, 20s)) return;
    servers_.push_back(startServer("wireplumber", environment_));
    servers_.push_back(startServer("pipewire-pulse", environment_));
    running_ = waitUntil(
        [&] {
            const auto info = runAndCapture({"pactl", "info"}, environment_);
            return info && info->find("Default Sink: test-sink") != std::string::npos;
        },
        20s);
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::string PrivateSoundServer::problem() const {
    std::string said;
    for (const auto& server : servers_) said += server->stderrText();
    return said;
}

bool PrivateSoundServer::forceQuantum(int frames) {
    return runAndCapture({"pw-metadata", "-n", "settings", "0", "clock.force-quantum", std::to_string(frames)},
                         environment_)
        .has_value();
}

void PrivateSoundServer::stop() {
    for (auto& server : servers_) server->sendSignal(SIGKILL);
    for (auto& server : servers_) server->waitForEnd(10s);
    running_ = false;
}

int playingStreams(const PrivateSoundServer& server) {
    const auto streams = runAndCapture({"pactl", "list", "short", "sink-inputs"}, server.environment());
    if (!streams) return 0;
    int count = 0;
    for (const char c : *streams) count += c == '\n';
    return count;
}

SinkRecording::SinkRecording(const PrivateSoundServer& server, const fs::path& file) : server_(server), file_(file) {
    ProcessOptions options;
    options.program = "pw-record";
    options.arguments = {"--target", "test-sink", "-P", "{ stream.capture.sink = true }", "--rate", "44100",
                         "--channels", "2", "--format", "s16", file.string()};
    options.environment = server.environment();
    recorder_ = std::make_unique<ChildProcess>(options);
}

SinkRecording::~SinkRecording() {
    if (recorder_) recorder_->sendSignal(SIGINT);
}

bool SinkRecording::started() {
    return waitUntil(
        [&] {
            const auto links = runAndCapture({"pw-link", "--links"}, server_.environment());
            return links && links->find("test-sink:monitor") != std::string::npos;
        },
        20s);
}

std::string SinkRecording::stop() {
    recorder_->sendSignal(SIGINT);
    recorder_->waitForEnd(20s);
    recorder_.reset();
    const std::string bytes = readFile(file_);
    // The samples follow the data chunk's head; its size may not have been written, so all that follows counts.
    const std::size_t data = bytes.find("data", 12);
    if (data == std::string::npos) return {};
    std::string frames = bytes.substr(data + 8);
    frames.resize(frames.size() / 4 * 4);
    return frames;
}

}  // namespace orvanth::test
