// orvanth-capture's videos, looked at with ffprobe and decoded again with ffmpeg.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/in_process_frames.h"
#include "tests/support/pictures.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_folder.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

// The first video frame decoded, as RGBA bottom row first like a GL read.
PixelsRGBA8 firstFrame(const fs::path& file) {
    // Raw video comes top row first, so vflip brings the rows into the order of the in-process
    // pictures.
    const std::string rgb = runTool({"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1", "-vf", "vflip",
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
    // The output's length is not checked here. The caller compares it with the expected picture's
    // before meanDifference indexes both; a 64 x 36 frame takes 9216 bytes.
    PixelsRGBA8 pixels{kWidth, kHeight, std::vector<std::uint8_t>(rgb.begin(), rgb.end())};
    return pixels;
}

// The mean difference over all colour channels: a lossy video is close, not equal.
double meanDifference(const PixelsRGBA8& a, const PixelsRGBA8& b) {
    double sum = 0.0;
    // Every fourth byte is alpha and is skipped, so three quarters of the bytes count: 6912 of
    // 9216 for a 64 x 36 picture. The loop runs over a's size, so b must hold at least as many
    // bytes.
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 != 3) sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    }
    return sum / (static_cast<double>(a.rgba.size()) * 0.75);
}

// Row y goes to row height - 1 - y, so in a picture of 36 rows the first becomes row 35. The
// result is the counterexample for the check that a video is upright.
PixelsRGBA8 upsideDown(const PixelsRGBA8& pixels) {
    PixelsRGBA8 flipped = pixels;
    const std::size_t row = static_cast<std::size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height; ++y) {
        std::copy_n(&pixels.rgba[static_cast<std::size_t>(y) * row], row,
                    &flipped.rgba[static_cast<std::size_t>(pixels.height - 1 - y) * row]);
    }
    return flipped;
}

TEST(CaptureVideo, OneVideoStreamOfTheSpanAndTheSoundtrackCutToIt) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("video");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    // The sound runs past the span's end at 60.5 s, so the half second expected below comes from
    // the cut and not from the file running out.
    const fs::path music = writeWavFixture(dir / "music.wav", 61.0);
    const InProcessFrames frames(strip);
    const PixelsRGBA8 expectedFirst = frames.picture(60.0f);

    for (const char* name : {"clip.mp4", "clip.mkv"}) {
        SCOPED_TRACE(name);
        const fs::path video = dir / name;
        const RunResult run = runCapture({"--from", "60", "--to", "60.5", "--fps", "10", "--size", "64x36", "--out",
                                          video.string(), "--strip", strip.string(), "--soundtrack", music.string(),
                                          "--quiet"});
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(run.error, "");

        const std::vector<Stream> streams = streamsOf(video);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].type, "video");
        EXPECT_EQ(streams[0].width, kWidth);
        EXPECT_EQ(streams[0].height, kHeight);
        // Frames stand at 60.0, 60.1, 60.2, 60.3 and 60.4 s; the end at 60.5 s is left out.
        EXPECT_EQ(streams[0].frames, 5);
        EXPECT_EQ(streams[1].type, "audio");
        EXPECT_NEAR(audioSeconds(video), 0.5, 0.05);

        const PixelsRGBA8 first = firstFrame(video);
        ASSERT_EQ(first.rgba.size(), expectedFirst.rgba.size());
        // A fixed limit alone might also accept a flipped picture if the two halves look alike.
        // The flipped picture must therefore differ more than twice as much as the upright one.
        const double upright = meanDifference(first, expectedFirst);
        EXPECT_LT(upright, 6.0) << "the first frame is the picture at the span's start";
        EXPECT_LT(upright * 2.0, meanDifference(first, upsideDown(expectedFirst))) << "and it is upright";
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"clip.mkv", "clip.mp4", "music.wav", "strip.png"}))
        << "no temporary file is left";
}

// Bytes the process has handed to write calls so far, pipes included.
long long bytesWritten(pid_t pid) {
    // The kernel lists one "key: value" pair per line here, so the loop reads a key and then its
    // number until it meets wchar. If the file cannot be read, the result is 0 and the caller goes
    // on polling until its deadline.
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        io >> value;
        if (key == "wchar:") return value;
    }
    return 0;
}

// Ctrl-C during a video: ffmpeg finishes the frames sent, the sound is cut to them, and no temporary is left.
TEST(CaptureVideo, AnInterruptedVideoHoldsTheFramesMadeWithTheirSound) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("interrupted_video");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path music = writeWavFixture(dir / "music.wav", 30.0);
    const fs::path video = dir / "long.mkv";
    tools::RunningChild child = startCapture({"--from", "0", "--to", "290", "--fps", "10", "--size", "64x36", "--out",
                                              video.string(), "--strip", strip.string(), "--soundtrack",
                                              music.string(), "--quiet"});
    ASSERT_GT(child.pid, 0);
    const long long frameBytes = kWidth * kHeight * 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (bytesWritten(child.pid) < 3 * frameBytes && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(child.pid, SIGINT);
    const RunResult run = finishProgram(child);
    ASSERT_EQ(run.status, 130) << run.error;

    const std::string holds = "holds ";
    const std::size_t at = run.error.find(holds);
    ASSERT_NE(at, std::string::npos) << run.error;
    const int frames = std::atoi(run.error.c_str() + at + holds.size());
    EXPECT_GE(frames, 3);
    EXPECT_NE(run.error.find("resume with --from " + capture::shortestDecimal(frames / 10.0)), std::string::npos)
        << run.error;

    const std::vector<Stream> streams = streamsOf(video);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].frames, frames);
    EXPECT_NEAR(audioSeconds(video), frames / 10.0, 0.05);
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"long.mkv", "music.wav", "strip.png"}));
}

// Like the demo without its music, a video with no soundtrack (kSoundtrackFile) in the working folder is silent.
TEST(CaptureVideo, WithoutTheSoundtrackTheVideoIsSilentAndSaysSo) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("silent_video");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    tools::ChildSettings settings = pipedOutput();
    settings.workingDirectory = dir.string();
    const RunResult run = runCapture({"--from", "1", "--to", "1.3", "--fps", "10", "--size", "64x36", "--out",
                                      "silent.mp4", "--strip", strip.string(), "--quiet"},
                                     settings);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("the video has no sound"), std::string::npos) << run.error;
    const std::vector<Stream> streams = streamsOf(dir / "silent.mp4");
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].frames, 3);
}

// ffmpeg reads the soundtrack while the frames come; one cut short meanwhile leaves silence after the cut, which
// the capture says.
TEST(CaptureVideo, ASoundtrackCutShortDuringTheVideoIsWarnedOf) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("soundtrack_cut");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path music = writeWavFixture(dir / "music.wav", 10.0);
    tools::RunningChild child =
        startCapture({"--from", "0", "--to", "10", "--fps", "10", "--size", "64x36", "--quiet", "--strip",
                      strip.string(), "--soundtrack", music.string(), "--out", (dir / "v.mkv").string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto started = [&] {
        for (const std::string& name : filesIn(dir)) {
            if (name.find(".partial-") != std::string::npos) return true;
        }
        return false;
    };
    while (!started() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    fs::resize_file(music, 44 + 8000);  // half a second of sound left
    const RunResult run = finishProgram(child);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("music.wav changed while the video was made"), std::string::npos) << run.error;
    EXPECT_TRUE(fs::exists(dir / "v.mkv"));
}

// Two runs making the same video at once: the later one's clean-up of leftovers passes over the temporary of
// the run still going, and each ends with a whole video. The first is held still (SIGSTOP) once its temporary is
// there, while the second runs from start to end, so the two always overlap.
TEST(CaptureVideo, TwoRunsOfTheSameVideoAtOnceEachEndWithAWholeVideo) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("video_twice");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path video = dir / "same.mp4";
    const std::vector<std::string> args{"--from", "9", "--to", "10", "--fps", "10", "--size", "64x36", "--strip",
                                        strip.string(), "--quiet", "--out", video.string()};
    tools::RunningChild first = startCapture(args);
    ASSERT_GT(first.pid, 0);
    const auto temporaryThere = [&] {
        for (const std::string& name : filesIn(dir)) {
            if (name.starts_with(".same.mp4.partial-")) return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!temporaryThere() && !tools::waitForChildStatus(first, std::chrono::milliseconds(0)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(temporaryThere()) << "the first run made no temporary";
    ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
    const RunResult second = runCapture(args);
    ASSERT_EQ(kill(first.pid, SIGCONT), 0);
    const RunResult firstEnd = finishProgram(first);
    EXPECT_EQ(second.status, 0) << second.error;
    EXPECT_EQ(firstEnd.status, 0) << firstEnd.error;
    const std::vector<Stream> streams = streamsOf(video);
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].frames, 10);
    for (const std::string& name : filesIn(dir)) EXPECT_FALSE(name.starts_with(".same.mp4")) << name << " left behind";
}

}  // namespace
}  // namespace orvanth::test
