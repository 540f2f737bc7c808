// orvanth-capture from the outside: refused command lines, a GL that cannot be had, an interrupted run, --bench.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <FreeImage.h>
#include <nlohmann/json.hpp>

#include "tests/fixtures/oversized_images.h"
#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/option_values.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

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
        // Each kind of bad command line: an unknown option, a value that is no number, one out of range, a missing
        // value, options that exclude each other or need another, in both forms.
        {{"--at", "1", "--out", (out / "a.png").string(), "--frames", "3"}, "--frames"},
        {{"--fps", "ten", "--out", frames}, "--fps: 'ten' is not a whole number from 1 to 240"},
        {{"--from=-2", "--to", "1", "--out", frames}, "--from: '-2' is not a time in seconds"},
        {{"--from", "0", "--to", "1", "--fps", "0", "--out", frames}, "from 1 to 240"},
        {{"--from", "0", "--to", "1", "--fps=500", "--out", frames}, "from 1 to 240"},
        {{"--size", "8x8", "--at", "1", "--out", (out / "a.png").string()}, "16 to 8192"},
        {{"--size=9000x720", "--at", "1", "--out", (out / "a.png").string()}, "16 to 8192"},
        {{"--out", frames, "--to"}, "--to: 1 required"},
        {{"--at", "1", "--from", "0", "--out", (out / "a.png").string()}, "--at excludes --from"},
        {{"--bench", "2", "--out", frames}, "excludes --bench"},
        {{"--json", "--at", "1", "--out", (out / "a.png").string()}, "--json requires --bench"},
        {{"--shard", "4/4", "--out", frames}, "--shard: '4/4' is not K/N"},
        {{"--from", "5", "--to", "4", "--out", frames}, "empty or reversed"},
        // Files and folders that cannot be used.
        {{"--at", "1", "--out", (dir / "a_file" / "a.png").string()}, "a_file: it is not a folder"},
        {{"--at", "1", "--out", (dir / "missing" / "a.png").string()}, "missing: it is not there"},
        {{"--from", "0", "--to", "1", "--out", (dir / "a_file" / "frames").string() + "/"}, "cannot make the output folder"},
        {{"--from", "0", "--to", "1", "--out", (out / "v.mp4").string()}, "sudo apt-get install ffmpeg",
         {"PATH=" + noFfmpeg.string()}},
        {{"--at", "1", "--out", (out / "a.png").string(), "--strip", (dir / "nothing.png").string()},
         "cannot use the strip"},
        {{"--assemble", (dir / "no_frames").string() + "/", "--out", (out / "v.mp4").string()},
         "cannot use the frames folder"},
        {{"--from", "0", "--to", "1", "--out", (out / "v.mp4").string(), "--soundtrack", (dir / "none.wav").string(),
          "--strip", strip},
         "cannot use the soundtrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " ...");
        tools::ChildSettings settings = pipedOutput();
        if (!c.environment.empty()) settings.environment = environmentWithout({"PATH"}, c.environment);
        const RunResult run = runCapture(c.args, settings);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_TRUE(filesIn(out).empty()) << "nothing written for a refused command";
    }
}

// A real grey PNG of width x 1, as the image library writes it.
void writeGreyRowPng(const fs::path& path, int width) {
    // One row at 8 bits a pixel takes little memory, so only the width can make it too large. By
    // the sum in stripSizeFits, 16385 pixels take 16388 bytes, far under kMaxStripPixelBytes.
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
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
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
        tools::ChildSettings settings = pipedOutput();
        settings.environment = c.environment;
        const RunResult run = runCapture({"--at", "1", "--out", (dir / "a.png").string(), "--size", "64x36"}, settings);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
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
    const RunResult run = finishProgram(child);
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
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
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
    // Draws two frames only; the span serves for the estimate of a full capture, 290 s x 60 =
    // 17400 frames. No --fps is given, so the 60 is the default.
    const RunResult run = runCapture({"--bench", "2", "--from", "0", "--to", "290", "--size", "32x18", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.error;
    // Looks for the rows' names, not their figures, which differ from run to run; the JSON test
    // below checks how the figures relate.
    for (const char* row : {"scene pass", "horizontal blur pass", "vertical blur pass", "composite pass",
                            "all passes", "read back", "PNG encode", "frames per second",
                            "capture of 0 to 290 s at 60 fps (17400 frames)"}) {
        EXPECT_NE(run.output.find(row), std::string::npos) << row << "\n" << run.output;
    }
}

// --json: the same figures as one JSON object on one line, with the fields the README documents, each consistent
// with the others.
TEST(CaptureCommand, BenchJsonIsOneObjectWithTheDocumentedFields) {
    ORVANTH_REQUIRE_GL();
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;  // of the milliseconds
        nlohmann::json at;
        const char* picture;
        double from, to;
        int fps, frames;
        int segmentFrames;
    };
    const std::vector<std::string> finalRows{"scene_pass", "horizontal_blur_pass", "vertical_blur_pass",
                                             "composite_pass", "all_passes",  "read_back", "png_encode"};
    const std::vector<Case> cases = {
        {{"--from", "9", "--to", "11", "--fps", "10"}, finalRows, nullptr, "final", 9.0, 11.0, 10, 20, 20},
        {{"--at", "100.5", "--scene", "--segment-frames", "7"}, {"scene_pass", "all_passes", "read_back", "png_encode"},
         100.5, "scene", 0.0, 290.0, 60, 17400, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args{"--bench", "3", "--size", "32x18", "--quiet", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runCapture(args);
        ASSERT_EQ(run.status, 0) << run.error;
        ASSERT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        const nlohmann::json bench = nlohmann::json::parse(run.output, nullptr, false);
        ASSERT_TRUE(bench.is_object()) << run.output;

        EXPECT_EQ(bench["frames"], 3);
        EXPECT_EQ(bench["width"], 32);
        EXPECT_EQ(bench["height"], 18);
        EXPECT_EQ(bench["picture"], c.picture);
        EXPECT_EQ(bench["at"], c.at);
        EXPECT_TRUE(bench["renderer"].is_string() && !bench["renderer"].get<std::string>().empty());

        const nlohmann::json& ms = bench["milliseconds"];
        std::vector<std::string> rows;
        for (const auto& [row, spread] : ms.items()) {
            rows.push_back(row);
            const double min = spread["min"], median = spread["median"], mean = spread["mean"];
            EXPECT_GT(min, 0.0) << row;
            EXPECT_LE(min, median) << row;
            EXPECT_LE(min, mean) << row;
        }
        std::vector<std::string> wanted = c.rows;
        std::sort(rows.begin(), rows.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(rows, wanted);
        double passes = 0.0;
        for (const std::string& row : c.rows) {
            if (row.ends_with("_pass")) passes += ms[row]["mean"].get<double>();
        }
        const double frame = ms["all_passes"]["mean"];
        const double perFrame = frame + ms["read_back"]["mean"].get<double>() + ms["png_encode"]["mean"].get<double>();
        EXPECT_NEAR(frame, passes, 1e-9 * passes) << "a frame is its passes";
        EXPECT_NEAR(bench["frames_per_second"].get<double>(), 1000.0 / ms["all_passes"]["median"].get<double>(), 1e-9);

        const nlohmann::json& capture = bench["capture"];
        EXPECT_EQ(capture["from"], c.from);
        EXPECT_EQ(capture["to"], c.to);
        EXPECT_EQ(capture["fps"], c.fps);
        EXPECT_EQ(capture["frames"], c.frames);
        EXPECT_NEAR(capture["milliseconds_per_frame"].get<double>(), perFrame, 1e-9 * perFrame);
        EXPECT_NEAR(capture["drawing_seconds"].get<double>(), c.frames * frame / 1000.0, 1e-9 * c.frames * frame);
        EXPECT_NEAR(capture["seconds"].get<double>(), c.frames * perFrame / 1000.0, 1e-9 * c.frames * perFrame);
        // The farm's video steps, timed (2 s of frames to a segment unless told).
        EXPECT_EQ(capture["segment_frames"], c.segmentFrames);
        EXPECT_GT(capture["segment_milliseconds_per_frame"].get<double>(), 0.0);
        EXPECT_GT(capture["join_seconds"].get<double>(), 0.0);
    }
}

// Every file under `dir`, by its path relative to it, with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& dir) {
    // Keyed by relative path, so that the maps of two different folders can be compared directly.
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Folders are passed over, so an empty folder that a run makes does not show in the
        // result.
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        contents[fs::relative(entry.path(), dir).string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return contents;
}

// The names come out in the map's order, which is sorted; a list compared with them has to be
// sorted too.
std::vector<std::string> namesOf(const std::map<std::string, std::string>& contents) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : contents) names.push_back(name);
    return names;
}

// Each option with its value after a space and after '=': the same run, the same files to the byte, and what the
// options ask for.
TEST(CaptureCommand, EveryOptionMeansTheSameWithItsValueAfterASpaceOrAnEqualsSign) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("both_forms");
    const std::string strip = writeStripFixture(dir / "strip.png").string();
    const std::string music = writeWavFixture(dir / "music.wav", 12.0).string();
    const std::string manifest = std::string("frames/") + capture::kFolderManifest;
    // A finished sequence for the check of an assembly.
    const std::string made = (dir / "made").string() + "/";
    ASSERT_EQ(runCapture({"--from", "9", "--to", "9.2", "--fps", "10", "--size", "32x18", "--quiet", "--out", made})
                  .status,
              0);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> options;  // "{}" in a value: the run's own folder
        std::vector<std::string> files;                             // what the run makes there
    };
    const std::vector<Case> cases = {
        {"a still at a size, with a strip",
         {{"--at", "9.5"}, {"--size", "64x36"}, {"--strip", strip}, {"--out", "{}/still.png"}},
         {"still.png"}},
        {"scene passes of a span",
         {{"--from", "9"}, {"--to", "9.3"}, {"--fps", "10"}, {"--size", "32x18"}, {"--scene", ""}, {"--quiet", ""},
          {"--out", "{}/frames/"}},
         {"frames/frame_000090.png", "frames/frame_000091.png", "frames/frame_000092.png", manifest}},
        {"a shard",
         {{"--shard", "1/2"}, {"--from", "9"}, {"--to", "9.4"}, {"--fps", "10"}, {"--size", "32x18"},
          {"--out", "{}/frames/"}},
         {"frames/frame_000091.png", "frames/frame_000093.png", manifest}},
        {"a check of a span ending with a soundtrack",
         {{"--check", ""}, {"--soundtrack", music}, {"--from", "9"}, {"--out", "{}/frames/"}},
         {}},
        {"a check of an assembly",
         {{"--check", ""}, {"--assemble", made}, {"--from", "9"}, {"--to", "9.2"}, {"--fps", "10"},
          {"--out", "{}/v.mkv"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::map<std::string, std::string>> made;
        for (const bool equals : {false, true}) {
            const fs::path folder = dir / (std::string(c.what) + (equals ? " =" : " space"));
            fs::create_directories(folder);
            std::vector<std::string> args;
            for (auto [name, value] : c.options) {
                if (const std::size_t at = value.find("{}"); at != std::string::npos) {
                    value.replace(at, 2, folder.string());
                }
                if (value.empty()) {
                    args.push_back(name);
                } else if (equals) {
                    args.push_back(name + "=" + value);
                } else {
                    args.insert(args.end(), {name, value});
                }
            }
            const RunResult run = runCapture(args);
            EXPECT_EQ(run.status, 0) << (equals ? "with '=': " : "") << run.error;
            made.push_back(contentsOf(folder));
        }
        EXPECT_EQ(namesOf(made[0]), c.files);
        EXPECT_TRUE(made[0] == made[1]) << "the two forms made other files";
    }
    const auto still = readPng(dir / "a still at a size, with a strip space" / "still.png");
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width, 64);
    EXPECT_EQ(still->height, 36);

    // --bench and --json, the figures from both forms alike but the timings.
    std::vector<nlohmann::json> figures;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bench", "1", "--at", "150", "--size", "32x18", "--json"},
          std::vector<std::string>{"--bench=1", "--at=150", "--size=32x18", "--json"}}) {
        const RunResult run = runCapture(args);
        ASSERT_EQ(run.status, 0) << run.error;
        figures.push_back(nlohmann::json::parse(run.output, nullptr, false));
        figures.back().erase("milliseconds");
        figures.back().erase("frames_per_second");
        figures.back()["capture"].erase("milliseconds_per_frame");
        figures.back()["capture"].erase("drawing_seconds");
        figures.back()["capture"].erase("seconds");
        figures.back()["capture"].erase("segment_milliseconds_per_frame");
        figures.back()["capture"].erase("join_seconds");
    }
    EXPECT_EQ(figures[0], figures[1]);
    EXPECT_EQ(figures[0]["frames"], 1);
    EXPECT_EQ(figures[0]["at"], 150.0);
    EXPECT_EQ(figures[0]["width"], 32);
}

// The line of --help that declares `option` ("  --fps F (1 to 240; default 60)  ..."), or "" when there is none.
std::string helpLineOf(const std::string& help, const std::string& option) {
    std::istringstream lines(help);
    // Until the "Options:" line is reached nothing can match, so an option named in the
    // description is not taken for its declaration.
    bool declarations = false;  // past the tool's description
    for (std::string line; std::getline(lines, line);) {
        declarations = declarations || line == "Options:";
        const std::size_t start = line.find_first_not_of(' ');
        if (!declarations) continue;
        // A blank line has no first character; that is tested first, before the position is used
        // to compare.
        if (start == std::string::npos || line.compare(start, option.size(), option) != 0) continue;
        // The name has to end here, at a space or at the line's end; otherwise asking for "--size"
        // would also find a line that declares "--sizes".
        if (line.size() == start + option.size() || line[start + option.size()] == ' ') return line;
    }
    return "";
}

TEST(CaptureCommand, HelpNamesEveryOptionWithTheLimitsItsChecksApply) {
    const RunResult run = runCapture({"--help"});
    ASSERT_EQ(run.status, 0) << run.error;
    // Help that was asked for is not an error, so nothing may appear on the error stream.
    EXPECT_EQ(run.error, "");
    using namespace capture;
    const std::string times = tools::rangeText(kTimeRange);
    struct Case {
        const char* option;
        std::vector<std::string> said;  // on the option's line
    };
    // The expected limits and defaults are built from the tool's constants, so changing a constant
    // without the help text following fails here. Options with an empty list only have to be
    // declared.
    const std::vector<Case> cases = {
        {"-h,--help", {}},
        {"--out", {}},
        {"--at", {times}},
        {"--from", {times}},
        {"--to", {times}},
        {"--fps", {tools::rangeText(kFpsRange), "default " + std::to_string(kDefaultFps)}},
        {"--shard", {"N <= " + std::to_string(kShardCountRange.high)}},
        {"--assemble", {"needs --out"}},
        {"--bench", {tools::rangeText(kBenchFrameRange)}},
        {"--json", {"needs --bench"}},
        {"--size", {tools::rangeText(kSides), "default " + tools::sizeText(kDefaultWidth, kDefaultHeight)}},
        {"--scene", {}},
        {"--strip", {std::string("default ") + kShoutOutStripFile}},
        {"--soundtrack", {std::string("default ") + kSoundtrackFile}},
        {"--quiet", {}},
        {"--check", {}},
    };
    for (const Case& c : cases) {
        const std::string line = helpLineOf(run.output, c.option);
        // A missing option gives an empty line, so the failure shows the whole help text.
        EXPECT_NE(line, "") << c.option << " is not in the help:\n" << run.output;
        for (const std::string& said : c.said) EXPECT_NE(line.find(said), std::string::npos) << said << " in: " << line;
    }
    // Searched for in the whole help and not on one option's line, as is the exit status below.
    EXPECT_NE(run.output.find(tools::shortestDecimal(kScriptEnd) + ", the script's end"), std::string::npos)
        << "where a span ends when the soundtrack cannot be read";
    EXPECT_NE(run.output.find(std::to_string(kExitWriteFailed) + " writing failed"), std::string::npos);
}

}  // namespace
}  // namespace orvanth::test
