// scripts/play.sh run as a new user would on a machine without a display, with stand-ins for what it must not
// really do here: apt-get and sudo record what they are asked, cmake records how the build is configured, and a
// small program takes the demo's place in build/run. Xvfb and the screenshot tool are the real ones; a wrapper
// records Xvfb's process id, so the test can tell whether the script left it running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void writeProgram(const fs::path& path, const std::string& text) {
    std::ofstream(path) << "#!/usr/bin/env bash\n" << text;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

bool processAlive(const std::string& pidText) {
    if (pidText.empty()) return false;
    const int pid = std::stoi(pidText);
    // A zombie has finished: only a process that still runs counts.
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return false;
    const auto state = stat.find(") ");
    return state != std::string::npos && stat[state + 2] != 'Z';
}

// A copy of the scripts play.sh uses, in a folder laid out like the repository, with the stand-ins on PATH.
// `demoBody` is the stand-in demo's shell text; it finds its record folder in $RECORD.
struct PlaySandbox {
    fs::path root = scratchFolder();
    fs::path record = root / "record";

    explicit PlaySandbox(const std::string& demoBody) {
        fs::create_directories(root / "scripts");
        fs::create_directories(root / "bin");
        fs::create_directories(root / "build" / "run");
        fs::create_directories(record);
        for (const char* script : {"play.sh", "install-deps.sh", "build.sh"}) {
            fs::copy_file(sourceDir() / "scripts" / script, root / "scripts" / script);
        }
        writeProgram(root / "bin" / "apt-get", "echo \"$*\" >>\"$RECORD/apt-get\"\n");
        writeProgram(root / "bin" / "sudo", "exec \"$@\"\n");
        writeProgram(root / "bin" / "cmake", "echo \"$*\" >>\"$RECORD/cmake\"\n");
        writeProgram(root / "bin" / "Xvfb", "echo $$ >\"$RECORD/xvfb.pid\"\nexec /usr/bin/Xvfb \"$@\"\n");
        writeProgram(root / "build" / "run" / "orvanth", "echo $$ >\"$RECORD/demo.pid\"\n" + demoBody);
        // What the build writes beside the demo and play.sh reads: the virtual screen.
        fs::copy_file(runDir() / "demo-facts.sh", root / "build" / "run" / "demo-facts.sh");
    }

    std::unique_ptr<ChildProcess> start() const {
        ProcessOptions options;
        options.program = "/bin/bash";
        options.arguments = {(root / "scripts" / "play.sh").string()};
        options.environment = {
            {"PATH", (root / "bin").string() + ":" + std::getenv("PATH")},
            {"RECORD", record.string()},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"PLAY_SHOT_SECONDS", "1"},
        };
        options.keepStdout = true;
        return std::make_unique<ChildProcess>(options);
    }

    std::string recorded(const char* what) const { return readFile(record / what); }
};

TEST(PlayScript, InstallsAndBuildsOnlyWhatThePlayNeedsAndKeepsWholeScreenshots) {
    // The stand-in demo shows its window for about three screenshots, then ends as the music's end would.
    const PlaySandbox sandbox("sleep 3.5\nexit 18\n");
    auto play = sandbox.start();
    const auto end = play->waitForEnd(120s);
    ASSERT_TRUE(end) << "play.sh did not end";
    EXPECT_EQ(end->exitCode, 18) << play->stderrText();

    const std::string installed = sandbox.recorded("apt-get");
    EXPECT_NE(installed.find("install"), std::string::npos) << installed;
    // The tree's configure reads the tools' header-only libraries too, so playing needs them.
    for (const char* needed : {"libsdl2-dev", "libepoxy-dev", "libfreeimage-dev", "libcli11-dev", "nlohmann-json3-dev",
                               "xvfb", "imagemagick"}) {
        EXPECT_NE(installed.find(needed), std::string::npos) << needed << " missing from: " << installed;
    }
    for (const char* unwanted : {"slurm", "munge", "clang", "gtest", "gmock", "benchmark", "parallel", "wine",
                                 "mingw", "gnuplot"}) {
        EXPECT_EQ(installed.find(unwanted), std::string::npos) << unwanted << " asked for: " << installed;
    }
    const std::string configured = sandbox.recorded("cmake");
    EXPECT_NE(configured.find("-DORVANTH_BUILD_TESTS=OFF"), std::string::npos) << configured;
    EXPECT_NE(configured.find("-DORVANTH_BUILD_BENCH=OFF"), std::string::npos) << configured;
    EXPECT_NE(configured.find("--target orvanth"), std::string::npos) << configured;

    EXPECT_FALSE(processAlive(sandbox.recorded("xvfb.pid"))) << "Xvfb left running";

    int shots = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.root / "build" / "screenshots")) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        EXPECT_NE(name.front(), '.') << "a part-written screenshot was left: " << entry.path();
        // A whole PNG ends with its IEND chunk.
        const std::string bytes = readFile(entry.path());
        ASSERT_GT(bytes.size(), 12u) << entry.path();
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << entry.path();
        EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << entry.path();
        ++shots;
    }
    EXPECT_GE(shots, 1) << "no screenshot was kept";
}

TEST(PlayScript, AnInterruptionStopsTheDemoAndTheVirtualDisplay) {
    struct Case {
        int signal;
        int status;
    };
    for (const Case c : {Case{SIGTERM, 143}, Case{SIGINT, 130}}) {
        SCOPED_TRACE(c.signal);
        // The stand-in demo runs until it is stopped.
        const PlaySandbox sandbox("exec sleep 600\n");
        auto play = sandbox.start();
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (sandbox.recorded("demo.pid").empty() && std::chrono::steady_clock::now() < deadline) {
            ASSERT_FALSE(play->waitForEnd(0ms)) << "play.sh ended before the demo started: " << play->stderrText();
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_FALSE(sandbox.recorded("demo.pid").empty()) << "the demo never started";
        play->sendSignal(c.signal);
        const auto end = play->waitForEnd(30s);
        ASSERT_TRUE(end) << "play.sh did not end after the signal";
        EXPECT_EQ(end->exitCode, c.status) << play->stderrText();
        EXPECT_FALSE(processAlive(sandbox.recorded("demo.pid"))) << "the demo left running";
        EXPECT_FALSE(processAlive(sandbox.recorded("xvfb.pid"))) << "Xvfb left running";
    }
}

}  // namespace
}  // namespace orvanth::test
