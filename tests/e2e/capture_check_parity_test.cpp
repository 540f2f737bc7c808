// --check runs every check that needs no GL and stops with the line and status the run would give: the farm
// relies on it before it hands out work. Each refusal here is run twice, with and without --check, and must end
// the same; nothing is written either way.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/capture_options.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

TEST(CaptureCheck, GivesTheLineAndStatusOfTheRunForEveryRefusalThatNeedsNoGl) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("check_parity");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const std::string strip = writeStripFixture(dir / "strip.png").string();
    const std::string music = writeWavFixture(dir / "music.wav", 2.0).string();
    // A soundtrack that declares more sound than it holds.
    const fs::path truncated = dir / "truncated.wav";
    fs::copy_file(music, truncated);
    fs::resize_file(truncated, fs::file_size(truncated) - 100);
    const fs::path noFfmpeg = dir / "empty_path";
    fs::create_directories(noFfmpeg);

    // Finished sequences: two frames on the 10 fps grid from 0, and two at an odd size.
    const auto sequence = [&](const std::string& folder, const std::string& size) {
        const RunResult run = runCapture({"--from", "0", "--to", "0.2", "--fps", "10", "--size", size, "--strip", strip,
                                          "--quiet", "--out", folder});
        ASSERT_EQ(run.status, 0) << run.error;
    };
    const std::string frames = (dir / "frames").string() + "/";
    const std::string oddFrames = (dir / "odd").string() + "/";
    sequence(frames, "32x18");
    sequence(oddFrames, "33x19");
    const std::string noManifest = (dir / "no_manifest").string() + "/";
    fs::create_directories(noManifest);
    fs::copy_file(dir / "frames" / "frame_000000.png", dir / "no_manifest" / "frame_000000.png");
    const std::string video = (out / "v.mp4").string();

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> environment = {};  // entries replacing ours of the same name
    };
    const std::vector<Case> cases = {
        {"a bad value", {"--fps", "ten", "--out", (out / "f").string() + "/"}},
        {"a strip named that is not there", {"--at", "1", "--out", (out / "a.png").string(), "--strip",
                                             (dir / "none.png").string()}},
        {"a soundtrack the demo would refuse", {"--from", "0", "--to", "0.2", "--out", (out / "f").string() + "/",
                                                "--soundtrack", truncated.string()}},
        {"no ffmpeg for a video", {"--from", "0", "--to", "0.2", "--out", video}, {"PATH=" + noFfmpeg.string()}},
        {"an output folder that is not there", {"--at", "1", "--out", (dir / "missing" / "a.png").string()}},
        {"a folder where the still goes", {"--at", "1", "--out", frames.substr(0, frames.size() - 1) + ".png"}},
        {"a name whose temporary is too long", {"--at", "1", "--out", (out / (std::string(250, 'a') + ".png")).string()}},
        {"a name too long", {"--at", "1", "--out", (out / (std::string(300, 'a') + ".png")).string()}},
        {"a frame folder of other frames", {"--from", "0", "--to", "0.2", "--fps", "20", "--size", "32x18", "--strip",
                                            strip, "--out", frames}},
        {"an assembly of a folder that is not there", {"--assemble", (dir / "none").string() + "/", "--out", video}},
        {"an assembly without a manifest", {"--assemble", noManifest, "--from", "0", "--to", "0.2", "--fps", "10",
                                            "--out", video}},
        {"an assembly missing half its frames", {"--assemble", frames, "--from", "0", "--to", "0.4", "--fps", "10",
                                                 "--out", video}},
        {"an assembly on another grid", {"--assemble", frames, "--from", "0.05", "--to", "0.25", "--fps", "10",
                                         "--out", video}},
        {"an assembly at an odd size", {"--assemble", oddFrames, "--from", "0", "--to", "0.2", "--fps", "10",
                                        "--out", video}},
        {"an assembly into a name that is not a video", {"--assemble", frames, "--out", (out / "v.avi").string()}},
    };
    fs::create_directories(dir / "frames.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tools::ChildSettings settings = pipedOutput();
        if (!c.environment.empty()) settings.environment = environmentWithout({"PATH"}, c.environment);
        std::vector<std::string> checked = c.args;
        checked.push_back("--check");
        const RunResult run = runCapture(c.args, settings);
        const RunResult check = runCapture(checked, settings);
        EXPECT_NE(run.status, 0) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_EQ(check.status, run.status) << check.error;
        EXPECT_EQ(check.error, run.error);
        EXPECT_TRUE(filesIn(out).empty()) << "nothing written for a refused command";
    }
}

}  // namespace
}  // namespace orvanth::test
