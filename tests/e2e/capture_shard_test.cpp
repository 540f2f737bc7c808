// orvanth-capture on many machines: shards of a span into one folder, and the folder assembled into a video.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

class CaptureShards : public testing::Test {
protected:
    void SetUp() override {
        // The folder carries the running test's name, which keeps one test's frames out of the
        // listings and counts of another.
        dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        strip = writeStripFixture(dir / "strip.png");
    }

    // 9.0 to 9.6 s at 10 fps: frames 90 to 95.
    RunResult capture(const fs::path& out, std::vector<std::string> more = {}) {
        // The span leaves its end out: frame 96 would stand at 9.6 s and is not drawn.
        std::vector<std::string> args{"--from", "9", "--to", "9.6", "--fps", "10", "--size", "64x36", "--out",
                                      out.string() + "/", "--strip", strip.string()};
        args.insert(args.end(), more.begin(), more.end());
        return runCapture(args);
    }

    fs::path dir;
    fs::path strip;
};

// Frame numbers count from time zero, not from the span's start: 9.0 s times 10 fps is 90. The
// names are in ascending order, as the listings are compared in order.
const std::vector<std::string> kAllFrames{"frame_000090.png", "frame_000091.png", "frame_000092.png",
                                          "frame_000093.png", "frame_000094.png", "frame_000095.png"};

TEST_F(CaptureShards, ShardsTogetherGiveTheFramesOfOneRunByteForByte) {
    ORVANTH_REQUIRE_GL();
    const fs::path whole = dir / "whole";
    const fs::path shared = dir / "shared";
    ASSERT_EQ(capture(whole, {"--quiet"}).status, 0);
    ASSERT_EQ(framesIn(whole), kAllFrames);

    // Interleaved by the frame's number on the grid: shard k takes the numbers that are k modulo 3.
    const std::vector<std::vector<std::string>> after{
        {"frame_000090.png", "frame_000093.png"},
        {"frame_000090.png", "frame_000091.png", "frame_000093.png", "frame_000094.png"},
        kAllFrames};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const RunResult run = capture(shared, {"--shard", std::to_string(k) + "/3"});
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_NE(run.error.find("shard " + std::to_string(k) + "/3: 2 frames drawn, 0 already there"),
                  std::string::npos)
            << run.error;
        EXPECT_EQ(framesIn(shared), after[k]);
    }
    for (const std::string& name : kAllFrames) EXPECT_EQ(readFile(shared / name), readFile(whole / name)) << name;
}

// A shard that a scheduler runs again does no work twice; a frame cut short (a node lost mid-write on a
// filesystem without atomic renames) is drawn again.
TEST_F(CaptureShards, ARepeatedShardDrawsOnlyWhatIsNotThereWhole) {
    ORVANTH_REQUIRE_GL();
    const fs::path shared = dir / "shared";
    ASSERT_EQ(capture(shared, {"--shard", "1/3", "--quiet"}).status, 0);
    ASSERT_EQ(framesIn(shared), (std::vector<std::string>{"frame_000091.png", "frame_000094.png"}));
    const std::string good = readFile(shared / "frame_000094.png");
    const auto untouched = fs::last_write_time(shared / "frame_000091.png");

    RunResult run = capture(shared, {"--shard", "1/3"});
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("shard 1/3: 0 frames drawn, 2 already there"), std::string::npos) << run.error;

    fs::resize_file(shared / "frame_000094.png", good.size() / 2);
    run = capture(shared, {"--shard", "1/3"});
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("shard 1/3: 1 frames drawn, 1 already there"), std::string::npos) << run.error;
    EXPECT_EQ(readFile(shared / "frame_000094.png"), good);
    EXPECT_EQ(fs::last_write_time(shared / "frame_000091.png"), untouched);
}

TEST_F(CaptureShards, AssemblyRefusesAFolderWithAGapAndEncodesAWholeOne) {
    ORVANTH_REQUIRE_GL();
    const fs::path frames = dir / "frames";
    ASSERT_EQ(capture(frames, {"--quiet"}).status, 0);
    const fs::path music = writeWavFixture(dir / "music.wav", 20.0);
    const fs::path video = dir / "assembled.mkv";
    const std::vector<std::string> assemble{"--assemble", frames.string() + "/", "--from", "9", "--to", "9.6",
                                            "--fps", "10", "--soundtrack", music.string(), "--out", video.string()};

    const fs::path kept = dir / "kept.png";
    fs::rename(frames / "frame_000092.png", kept);
    fs::resize_file(frames / "frame_000095.png", 100);
    RunResult run = runCapture(assemble);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
    EXPECT_NE(run.error.find("lacks 2 of the 6 frames of 9 to 9.6 s at 10 fps (missing or cut short): "
                             "frame_000092.png, frame_000095.png"),
              std::string::npos)
        << run.error;
    EXPECT_FALSE(fs::exists(video));

    fs::rename(kept, frames / "frame_000092.png");
    fs::remove(frames / "frame_000095.png");
    ASSERT_EQ(capture(frames, {"--shard", "5/6", "--quiet"}).status, 0);
    run = runCapture(assemble);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("6 frames assembled into"), std::string::npos) << run.error;
    const std::vector<Stream> streams = streamsOf(video);
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0].type, "video");
    EXPECT_EQ(streams[0].width, kWidth);
    EXPECT_EQ(streams[0].height, kHeight);
    EXPECT_EQ(streams[0].frames, 6);
    EXPECT_NEAR(audioSeconds(video), 0.6, 0.05);
}

// The demo ends with its soundtrack, so a span without --to does too.
TEST_F(CaptureShards, ASpanWithoutAnEndStopsWhereTheSoundtrackEnds) {
    ORVANTH_REQUIRE_GL();
    // Frame 94 starts at 9.4 s, before the sound ends at 9.45 s, and is kept; frame 95 would start
    // at 9.5 s and is not.
    const fs::path music = writeWavFixture(dir / "short.wav", 9.45);
    const fs::path frames = dir / "frames";
    const RunResult run = runCapture({"--from", "9", "--fps", "10", "--size", "64x36", "--out", frames.string() + "/",
                                      "--strip", strip.string(), "--soundtrack", music.string(), "--quiet"});
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(framesIn(frames), (std::vector<std::string>{"frame_000090.png", "frame_000091.png", "frame_000092.png",
                                                         "frame_000093.png", "frame_000094.png"}));
}

}  // namespace
}  // namespace orvanth::test
