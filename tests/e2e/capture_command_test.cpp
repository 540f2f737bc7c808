// orvanth-capture from the outside: refused command lines, a GL that cannot be had, an interrupted run, --bench.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <FreeImage.h>

#include "tests/e2e/capture_e2e_support.h"
#include "tests/fixtures/oversized_images.h"
#include "tests/support/gl_context.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

TEST(CaptureCommand, BadInputGetsOneLineAndStatusTwoAndWritesNothing) {
    const fs::path dir = scratchFolder("bad_input");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::ofstream(dir / "a_file") << "not a folder";
    std::ofstream(dir / "not_an_image.png") << "not an image";
    const fs::path noFfmpeg = dir / "empty_path";
    fs::create_directories(noFfmpeg);
    const std::string frames = (out / "frames").string() + "/";
    const std::string strip = writeStripFixture(dir / "strip.png").string();

    struct Case {
        std::vector<std::string> args;
        const char* said;
        std::vector<std::string> environment = {};  // extra entries replacing ours of the same name
    };
    const std::vector<Case> cases = {
        {{"--at", "1", "--out", (out / "a.png").string(), "--frames", "3"}, "unknown option '--frames'"},
        {{"--from", "-2", "--to", "1", "--out", frames}, "is negative"},
        {{"--from", "5", "--to", "4", "--out", frames}, "empty or reversed"},
        {{"--from", "0", "--to", "1", "--fps", "0", "--out", frames}, "from 1 to 240"},
        {{"--from", "0", "--to", "1", "--fps", "500", "--out", frames}, "from 1 to 240"},
        {{"--size", "8x8", "--at", "1", "--out", (out / "a.png").string()}, "16 to 8192"},
        {{"--size", "9000x720", "--at", "1", "--out", (out / "a.png").string()}, "16 to 8192"},
        {{"--at", "1", "--out", (dir / "a_file" / "a.png").string()}, "is not a folder that exists"},
        {{"--at", "1", "--out", (dir / "missing" / "a.png").string()}, "is not a folder that exists"},
        {{"--from", "0", "--to", "1", "--out", (dir / "a_file" / "frames").string() + "/"}, "cannot make the output folder"},
        {{"--from", "0", "--to", "1", "--out", (out / "v.mp4").string()}, "sudo apt-get install ffmpeg",
         {"PATH=" + noFfmpeg.string()}},
        {{"--at", "1", "--out", (out / "a.png").string(), "--strip", (dir / "nothing.png").string()},
         "cannot read the strip"},
        {{"--shard", "4/4", "--out", frames}, "--shard wants K/N"},
        {{"--assemble", (dir / "no_frames").string() + "/", "--out", (out / "v.mp4").string()},
         "is not a folder that exists"},
        {{"--from", "0", "--to", "1", "--out", (out / "v.mp4").string(), "--soundtrack", (dir / "none.wav").string(),
          "--strip", strip},
         "cannot read the soundtrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2] + " ...");
        tools::ChildSettings settings = captureSettings();
        if (!c.environment.empty()) settings.environment = environmentWithout({"PATH"}, c.environment);
        const RunResult run = runCapture(c.args, settings);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error)) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_TRUE(filesIn(out).empty()) << "nothing written for a refused command";
    }
}

// A real grey PNG of width x 1, as the image library writes it.
void writeGreyRowPng(const fs::path& path, int width) {
    FIBITMAP* image = FreeImage_Allocate(width, 1, 8);
    FreeImage_Save(FIF_PNG, image, path.c_str(), 0);
    FreeImage_Unload(image);
}

// Refusals that need the GL first: a named strip that cannot be used, each with the reason in one line.
TEST(CaptureCommand, AStripThatCannotBeUsedIsRefused) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("bad_strip");
    std::ofstream(dir / "text.png") << "not an image";
    const std::vector<std::uint8_t> enormous = fixtures::oversizedPng();
    std::ofstream(dir / "enormous.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(enormous.data()), static_cast<std::streamsize>(enormous.size()));
    writeGreyRowPng(dir / "wide.png", capture::queryGlSizeLimits().maxTextureSize + 1);
    struct Case {
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        {"text.png", "is not an image that can be read"},
        {"enormous.png", "is larger than a strip may be"},
        {"wide.png", "is larger than a strip may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const RunResult run = runCapture(
            {"--at", "1", "--out", (dir / "a.png").string(), "--size", "64x36", "--strip", (dir / c.file).string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error)) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_FALSE(fs::exists(dir / "a.png"));
    }
}

TEST(CaptureCommand, NoUsableGlGetsOneLineAndStatusOne) {
    const fs::path dir = scratchFolder("no_gl");
    struct Case {
        std::vector<std::string> environment;
        const char* said;
    };
    const Case cases[] = {
        // No display and no EGL vendor to be found: no context at all.
        {environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "__EGL_VENDOR_LIBRARY_FILENAMES"},
                            {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json"}),
         "no GL context"},
        // A GL that offers too old a version.
        {environmentWithout({"MESA_GL_VERSION_OVERRIDE"}, {"MESA_GL_VERSION_OVERRIDE=3.3COMPAT"}), "GL 4.2 or later"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        tools::ChildSettings settings = captureSettings();
        settings.environment = c.environment;
        const RunResult run = runCapture({"--at", "1", "--out", (dir / "a.png").string(), "--size", "64x36"}, settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(isOneLine(run.error)) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_FALSE(fs::exists(dir / "a.png"));
    }
}

// Ctrl-C in the middle of a sequence: the frames written are whole, no temporary is left, and the run says the
// time to resume from, which goes on with the next frame's name.
TEST(CaptureCommand, AnInterruptedSequenceKeepsWholeFramesAndSaysWhereToResume) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("interrupted");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path out = dir / "frames";
    const std::vector<std::string> common{"--size", "64x36", "--fps", "10", "--strip", strip.string(), "--quiet",
                                          "--out", out.string() + "/"};
    std::vector<std::string> args{"--from", "0", "--to", "290"};
    args.insert(args.end(), common.begin(), common.end());
    tools::RunningChild child = startCapture(args);
    ASSERT_GT(child.pid, 0);

    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((!fs::exists(out) || framesIn(out).size() < 2) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    kill(child.pid, SIGINT);
    const RunResult run = finishCapture(child);
    ASSERT_EQ(run.status, 130) << run.error;

    const std::vector<std::string> names = framesIn(out);
    ASSERT_GE(names.size(), 2u);
    for (std::size_t n = 0; n < names.size(); ++n) {
        EXPECT_EQ(names[n], capture::frameFileName(static_cast<std::int64_t>(n))) << "whole frames only, in order";
        const auto frame = readPng(out / names[n]);
        ASSERT_TRUE(frame) << names[n] << " does not decode";
        EXPECT_EQ(frame->width, kWidth);
    }
    const std::string resume = "resume with --from " + capture::shortestDecimal(static_cast<double>(names.size()) / 10.0);
    EXPECT_TRUE(isOneLine(run.error)) << run.error;
    EXPECT_NE(run.error.find(resume), std::string::npos) << run.error;

    std::vector<std::string> resumed{"--from", capture::shortestDecimal(static_cast<double>(names.size()) / 10.0),
                                     "--to", capture::shortestDecimal(static_cast<double>(names.size() + 2) / 10.0)};
    resumed.insert(resumed.end(), common.begin(), common.end());
    const RunResult rest = runCapture(resumed);
    ASSERT_EQ(rest.status, 0) << rest.error;
    const std::vector<std::string> after = framesIn(out);
    ASSERT_EQ(after.size(), names.size() + 2);
    EXPECT_EQ(after.back(), capture::frameFileName(static_cast<std::int64_t>(names.size() + 1)));
}

TEST(CaptureCommand, BenchPrintsEveryPassAndTheRate) {
    ORVANTH_REQUIRE_GL();
    const RunResult run = runCapture({"--bench", "2", "--from", "0", "--to", "290", "--size", "32x18", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.error;
    for (const char* row : {"scene pass", "horizontal blur pass", "vertical blur pass", "composite pass",
                            "all passes", "read back", "PNG encode", "frames per second",
                            "capture of 0 to 290 s at 60 fps (17400 frames)"}) {
        EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
    }
}

}  // namespace
}  // namespace orvanth::test
