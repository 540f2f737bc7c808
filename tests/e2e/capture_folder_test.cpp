// orvanth-capture's frame folders and data files under misuse: a folder that holds another capture's frames, two
// runs sharing a folder, data files that are FIFOs, outputs that are folders, and the leftovers of killed videos.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/png_image.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// Runs the tool with `args`, at most `bound`: past it, it is killed and the test fails (a hang, not a slow run).
RunResult runBounded(const std::vector<std::string>& args, std::chrono::seconds bound = 60s) {
    tools::RunningChild child = startCapture(args);
    RunResult result;
    if (child.pid < 0) return result;
    std::string output;
    std::string error;
    std::thread reader([&] { error = tools::readAll(child.error); });
    std::thread outputReader([&] { output = tools::readAll(child.output); });
    std::optional<int> status = tools::waitForChildStatus(child, bound);
    if (!status) {
        kill(child.pid, SIGKILL);
        status = tools::waitForChildStatus(child, 10s);
        ADD_FAILURE() << "orvanth-capture did not end within " << bound.count() << " s";
    }
    reader.join();
    outputReader.join();
    tools::closeDescriptor(child.output);
    tools::closeDescriptor(child.error);
    result.status = status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    result.output = output;
    result.error = error;
    return result;
}

TEST(CaptureFolder, AFolderOfOtherFramesIsRefusedInOneLine) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("other_frames");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const std::string frames = (dir / "frames").string() + "/";
    const std::vector<std::string> common{"--quiet", "--strip", strip.string(), "--out", frames};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), common.begin(), common.end());
        return runBounded(args);
    };
    ASSERT_EQ(run({"--from", "9", "--to", "9.5", "--fps", "10", "--size", "64x36"}).status, 0);
    ASSERT_EQ(framesIn(dir / "frames").size(), 5u);
    EXPECT_TRUE(fs::exists(dir / "frames" / capture::kFolderManifest)) << "the folder says what its frames are";

    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {{"--from", "3", "--to", "3.5", "--fps", "30", "--size", "64x36", "--shard", "0/1"}, "at 10 fps, not 30"},
        {{"--from", "9.05", "--to", "9.5", "--fps", "10", "--size", "64x36"}, "on a grid from 0 s, not from"},
        {{"--from", "9", "--to", "9.5", "--fps", "10", "--size", "32x18"}, "are 64x36, not 32x18"},
        {{"--from", "9", "--to", "9.5", "--fps", "10", "--size", "64x36", "--scene"}, "not scene passes"},
        // --check refuses the same way, drawing nothing.
        {{"--from", "9", "--to", "9.5", "--fps", "30", "--size", "64x36", "--check", "--shard", "1/3"}, "at 10 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const RunResult refused = run(c.args);
        EXPECT_EQ(refused.status, 2) << refused.error;
        EXPECT_TRUE(isOneLine(refused.error, "orvanth-capture")) << refused.error;
        EXPECT_NE(refused.error.find(c.said), std::string::npos) << refused.error;
    }
    EXPECT_EQ(framesIn(dir / "frames").size(), 5u) << "a refused run writes nothing";

    // The assembly reads the rate from the command and the manifest alike.
    const RunResult assembly = runBounded({"--assemble", frames, "--from", "3", "--to", "3.5", "--fps", "30", "--out",
                                           (dir / "v.mp4").string(), "--soundtrack", writeWavFixture(dir / "s.wav", 1).string()});
    EXPECT_EQ(assembly.status, 2) << assembly.error;
    EXPECT_NE(assembly.error.find("at 10 fps, not 30"), std::string::npos) << assembly.error;
    EXPECT_FALSE(fs::exists(dir / "v.mp4"));
}

TEST(CaptureFolder, TwoRunsSharingAFolderBothSucceed) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("shared_runs");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const std::string frames = (dir / "frames").string() + "/";
    const auto args = [&](const std::string& shard) {
        return std::vector<std::string>{"--from", "9", "--to", "15", "--fps", "10", "--size", "32x18", "--strip",
                                        strip.string(), "--shard", shard, "--out", frames};
    };
    // The whole span starts first and is held after its first frame while the other run writes every other
    // frame; let go, it finds frames it was to draw already there.
    tools::RunningChild whole = startCapture(args("0/1"));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((!fs::exists(dir / "frames") || framesIn(dir / "frames").empty()) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    kill(whole.pid, SIGSTOP);
    const RunResult halfRun = runBounded(args("0/2"));
    kill(whole.pid, SIGCONT);
    const RunResult wholeRun = finishProgram(whole);
    EXPECT_EQ(halfRun.status, 0) << halfRun.error;
    EXPECT_EQ(wholeRun.status, 0) << wholeRun.error;
    EXPECT_EQ(wholeRun.error.find("interrupted"), std::string::npos) << wholeRun.error;
    const std::regex summary(R"(shard 0/1: (\d+) frames drawn, (\d+) already there)");
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(wholeRun.error, counts, summary)) << wholeRun.error;
    EXPECT_GT(std::stoi(counts[2].str()), 0) << wholeRun.error;
    EXPECT_EQ(std::stoi(counts[1].str()) + std::stoi(counts[2].str()), 60) << wholeRun.error;
    const std::vector<std::string> names = framesIn(dir / "frames");
    ASSERT_EQ(names.size(), 60u);
    for (const std::string& name : names) EXPECT_TRUE(tools::wholePngSize((dir / "frames" / name).string())) << name;
}

// A FIFO where a data file is wanted is refused before it is opened: its open would wait for a writer for ever.
TEST(CaptureFolder, AFifoForTheStripOrTheSoundtrackIsRefusedInOneLine) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("fifos");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path strip = writeStripFixture(dir / "strip.png");
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::string png = (dir / "a.png").string();
    const std::string frames = (dir / "frames").string() + "/";
    const std::string video = (dir / "v.mp4").string();
    const std::vector<Case> cases = {
        {{"--at", "1", "--out", png, "--strip", fifo.string()}, "cannot use the strip"},
        // A span without --to ends with the soundtrack: its length would be read.
        {{"--from", "9", "--out", frames, "--strip", strip.string(), "--soundtrack", fifo.string()},
         "cannot use the soundtrack"},
        {{"--from", "9", "--to", "9.5", "--out", video, "--strip", strip.string(), "--soundtrack", fifo.string()},
         "cannot use the soundtrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x36", "--fps", "10", "--quiet"});
        const RunResult run = runBounded(args, 30s);
        EXPECT_EQ(run.status, 2) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("not a regular file"), std::string::npos) << run.error;
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"fifo", "strip.png"}));
}

TEST(CaptureFolder, AnOutputFileThatIsAFolderIsRefusedBeforeTheRender) {
    const fs::path dir = scratchFolder("output_folder");
    fs::create_directories(dir / "v.mp4");
    fs::create_directories(dir / "a.png");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--from", "9", "--to", "9.5", "--out", (dir / "v.mp4").string()},
          std::vector<std::string>{"--at", "9", "--out", (dir / "a.png").string()},
          std::vector<std::string>{"--assemble", dir.string() + "/", "--out", (dir / "v.mp4").string()}}) {
        SCOPED_TRACE(args.back());
        const RunResult run = runBounded(args, 30s);
        EXPECT_EQ(run.status, 2) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find("is a folder, not a file"), std::string::npos) << run.error;
    }
}

// A video capture killed outright leaves its temporary beside the video; the next run of the same video clears
// it away.
TEST(CaptureFolder, ARerunClearsWhatAKilledVideoLeft) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("killed_video");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path soundtrack = writeWavFixture(dir / "s.wav", 30);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const auto args = [&](const std::string& to) {
        return std::vector<std::string>{"--from", "0", "--to", to, "--fps", "10", "--size", "64x36", "--quiet",
                                        "--strip", strip.string(), "--soundtrack", soundtrack.string(), "--out",
                                        (out / "v.mkv").string()};
    };
    const auto partials = [&] {
        std::vector<std::string> names = filesIn(out);
        std::erase_if(names, [](const std::string& name) { return name.find(".partial-") == std::string::npos; });
        return names;
    };
    tools::RunningChild child = startCapture(args("30"));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (partials().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(500ms);
    kill(child.pid, SIGKILL);
    EXPECT_EQ(finishProgram(child).status, 128 + SIGKILL);
    ASSERT_EQ(partials().size(), 1u) << "the kill left the video's temporary";

    const RunResult rerun = runBounded(args("0.5"));
    EXPECT_EQ(rerun.status, 0) << rerun.error;
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"v.mkv"});
}

}  // namespace
}  // namespace orvanth::test
