// Runs of silence the sound server's sink plays that the soundtrack lacks, while the demo draws at full size (the
// picture keeps every core busy). Each run starts a private PipeWire with a null sink, forces the graph's quantum
// (a small one is what desktops with low-latency settings run at), plays the demo through SDL's PipeWire driver and,
// for comparison, its pulse one (through the server's PulseAudio service), records the sink and counts. Runs of
// several demos (--demo, each a program to start in the demo's place, e.g. a build of another branch or a script
// that sets something first) are interleaved. Figures only; the machine's load average is printed with each run.
//
//   bench_pipewire_dropouts [--quantum 256] [--seconds 16] [--runs 3] [--driver pipewire --driver pulseaudio]
//                           [--size 1280x720] [--demo PATH ...]
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/private_sound_server.h"
#include "tests/support/sink_show.h"

namespace {

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orvanth::test;
    int quantum = 256;
    double seconds = 16.0;
    int runs = 3;
    std::vector<std::string> drivers;
    std::string size = "1280x720";
    std::vector<std::string> demos;
    CLI::App app("Silent runs the demo's sound gets on a private PipeWire at a forced quantum");
    app.add_option("--quantum", quantum, "frames a graph cycle (0: the server's own choice)")->capture_default_str();
    app.add_option("--seconds", seconds, "seconds of sound recorded a run")->capture_default_str();
    app.add_option("--runs", runs, "runs of each demo and driver")->capture_default_str();
    app.add_option("--driver", drivers, "SDL audio drivers (default: pipewire and pulseaudio)");
    app.add_option("--size", size, "the display's size")->capture_default_str();
    app.add_option("--demo", demos, "programs to run as the demo (default: the run folder's)");
    CLI11_PARSE(app, argc, argv);
    if (drivers.empty()) drivers = {"pipewire", "pulseaudio"};
    if (demos.empty()) demos = {""};
    std::map<std::string, std::string> names;  // each demo as given on the command line
    for (std::string& demo : demos) {
        const std::string given = demo.empty() ? "orvanth" : demo;
        if (!demo.empty()) demo = std::filesystem::absolute(demo).string();  // it runs in a folder of its own
        names[demo] = given;
    }
    int width = 0, height = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "bench_pipewire_dropouts: --size takes WIDTHxHEIGHT, not %s\n", size.c_str());
        return 2;
    }

    std::printf("%-4s %-11s %-32s %-8s %-7s %-6s %-9s %s\n", "run", "driver", "demo", "quantum", "silent", "jumps",
                "seconds", "load before/after");
    std::map<std::string, std::string> counts;  // per demo and driver, the runs' counts
    for (int run = 1; run <= runs; ++run) {
        for (const std::string& demo : demos) {
            for (const std::string& driver : drivers) {
                const std::string loadBefore = loadAverage();
                PrivateSoundServer server;
                if (!server.running()) {
                    std::fprintf(stderr, "bench_pipewire_dropouts: the sound server did not start: %s\n",
                                 server.problem().c_str());
                    return 1;
                }
                if (quantum > 0 && !server.forceQuantum(quantum)) {
                    std::fprintf(stderr, "bench_pipewire_dropouts: pw-metadata could not force the quantum\n");
                    return 1;
                }
                ShowOptions options;
                options.sdlDriver = driver.c_str();
                options.width = width;
                options.height = height;
                options.seconds = seconds;
                options.program = demo;
                const SinkShow show = recordShow(server, scratchFolder("bench_pipewire_dropouts"), options);
                if (!show.problem.empty()) {
                    std::fprintf(stderr, "bench_pipewire_dropouts: %s\n", show.problem.c_str());
                    return 1;
                }
                if (show.heard.compared == 0) {
                    std::fprintf(stderr, "bench_pipewire_dropouts: the sink played nothing of %s: %s\n",
                                 demo.c_str(), show.demoStderr.c_str());
                    return 1;
                }
                const std::string& name = names[demo];
                std::string silent = std::to_string(show.heard.addedSilences);
                if (show.heard.lost) silent += "+lost";
                std::printf("%-4d %-11s %-32s %-8d %-7s %-6zu %-9.1f %s/%s\n", run, driver.c_str(), name.c_str(),
                            quantum, silent.c_str(), show.heard.jumps,
                            static_cast<double>(show.heard.compared) / kSinkRate, loadBefore.c_str(),
                            loadAverage().c_str());
                std::fflush(stdout);
                std::string& line = counts[name + " " + driver];
                line += (line.empty() ? "" : "/") + silent;
            }
        }
    }
    std::printf("silent runs per run:\n");
    for (const auto& [what, line] : counts) std::printf("  %-44s %s\n", what.c_str(), line.c_str());
}
