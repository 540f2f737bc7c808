// orvanth-capture's video in segments: shards that encode their own runs of frames, and the join of the runs,
// against one machine's video of the same span.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/frame_folder.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

constexpr int kSegmentWidth = 128;
constexpr int kSegmentHeight = 72;

// The video's frames decoded to RGB, one string per frame.
std::vector<std::string> decodedFrames(const fs::path& file) {
    const std::string rgb = runTool({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v", "-f", "rawvideo",
                                     "-pix_fmt", "rgb24", "pipe:1"});
    const std::size_t frameBytes = static_cast<std::size_t>(kSegmentWidth) * kSegmentHeight * 3;
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + frameBytes <= rgb.size(); at += frameBytes) frames.push_back(rgb.substr(at, frameBytes));
    return frames;
}

// Each video frame's presentation time as ffprobe prints it (to the microsecond).
std::vector<std::string> frameTimes(const fs::path& file) {
    const std::string text = runTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                      "frame=pts_time", "-of", "csv=p=0", file.string()});
    std::vector<std::string> times;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find(','));
        if (!line.empty()) times.push_back(line);
    }
    return times;
}

// The sound decoded to 16-bit samples.
std::string decodedSound(const fs::path& file) {
    return runTool({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-f", "s16le", "pipe:1"});
}

double meanDifference(const std::string& a, const std::string& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(static_cast<unsigned char>(a[i])) -
                                                               static_cast<int>(static_cast<unsigned char>(b[i])));
    return sum / static_cast<double>(a.size());
}

// A drawn frame (a PNG of the frame folder) as a decoded video frame is laid out: RGB, top row first.
std::string asDecoded(const PixelsRGBA8& picture) {
    std::string rgb;
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * picture.width + x) * 4;
            rgb.append(reinterpret_cast<const char*>(&picture.rgba[at]), 3);
        }
    }
    return rgb;
}

bool noTemporaryIn(const fs::path& dir) {
    for (const std::string& name : filesIn(dir)) {
        if (name.find(".partial-") != std::string::npos) return false;
    }
    return true;
}

// 9 to 11 s at 10 fps (frames 90 to 109) at 128x72, in segments of 6 frames: 90-95, 96-101, 102-107, 108-109.
class CaptureSegments : public testing::Test {
protected:
    void SetUp() override {
        dir = scratchFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        strip = writeStripFixture(dir / "strip.png");
        music = writeWavFixture(dir / "music.wav", 20.0);
        frames = dir / "frames";
        // A quote, braces, a percent sign and spaces: the join lists the segments to ffmpeg in its own syntax.
        segments = dir / "it's {1} 50% segments";
    }

    std::vector<std::string> span(const std::string& from = "9", const std::string& to = "11") const {
        return {"--from", from, "--to", to, "--fps", "10", "--soundtrack", music.string()};
    }

    RunResult shard(int k, int n, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = span();
        args.insert(args.end(), {"--strip", strip.string(), "--size", "128x72", "--shard", std::to_string(k) + "/" + std::to_string(n), "--out",
                                 frames.string() + "/", "--segments", segments.string() + "/", "--segment-frames",
                                 "6"});
        args.insert(args.end(), more.begin(), more.end());
        return runCapture(args);
    }

    RunResult join(const fs::path& video) const {
        std::vector<std::string> args = span();
        args.insert(args.end(), {"--assemble", frames.string() + "/", "--segments", segments.string() + "/",
                                 "--segment-frames", "6", "--out", video.string()});
        return runCapture(args);
    }

    RunResult oneMachine(const fs::path& video, const std::string& from = "9", const std::string& to = "11") const {
        std::vector<std::string> args = span(from, to);
        args.insert(args.end(), {"--strip", strip.string(), "--size", "128x72", "--out", video.string(), "--quiet"});
        return runCapture(args);
    }

    void makeAllSegments() const {
        for (int k = 0; k < 3; ++k) {
            const RunResult run = shard(k, 3, {"--quiet"});
            ASSERT_EQ(run.status, 0) << run.error;
        }
    }

    fs::path dir, strip, music, frames, segments;
};

const std::vector<std::string> kSegmentFiles{"segment_000090-000095.mp4", "segment_000096-000101.mp4",
                                             "segment_000102-000107.mp4", "segment_000108-000109.mp4"};

TEST_F(CaptureSegments, ShardsTakeWholeSegmentsEveryNthAndEncodeThem) {
    ORVANTH_REQUIRE_GL();
    // Shard 0 of 3 takes segments 0 and 3, shard 1 segment 1, shard 2 segment 2.
    const std::vector<std::vector<int>> drawn{{90, 91, 92, 93, 94, 95, 108, 109}, {96, 97, 98, 99, 100, 101},
                                              {102, 103, 104, 105, 106, 107}};
    const std::vector<std::vector<std::string>> made{{kSegmentFiles[0], kSegmentFiles[3]},
                                                     {kSegmentFiles[0], kSegmentFiles[1], kSegmentFiles[3]},
                                                     kSegmentFiles};
    std::vector<std::string> framesSoFar;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const RunResult run = shard(k, 3);
        ASSERT_EQ(run.status, 0) << run.error;
        const std::size_t segmentsOfShard = made[k].size() - (k == 0 ? 0 : made[k - 1].size());
        EXPECT_NE(run.error.find("shard " + std::to_string(k) + "/3: " + std::to_string(drawn[k].size()) +
                                 " frames drawn, 0 already there; " + std::to_string(segmentsOfShard) +
                                 " segments encoded, 0 already there"),
                  std::string::npos)
            << run.error;
        for (int index : drawn[k]) framesSoFar.push_back(capture::frameFileName(index));
        std::sort(framesSoFar.begin(), framesSoFar.end());
        EXPECT_EQ(framesIn(frames), framesSoFar);
        std::vector<std::string> videos;
        for (const std::string& name : filesIn(segments)) {
            if (name.ends_with(".mp4")) videos.push_back(name);
            else if (name != "soundtrack_000090-000109.m4a") EXPECT_TRUE(name.ends_with(".txt")) << name;  // records
        }
        EXPECT_EQ(videos, made[k]);
        // The span's sound, encoded by the shard of the last segment, shard 0.
        EXPECT_TRUE(fs::exists(segments / "soundtrack_000090-000109.m4a"));
        EXPECT_TRUE(fs::exists(segments / "soundtrack_000090-000109.txt"));
        EXPECT_EQ(run.error.find("the span's sound encoded") != std::string::npos, k == 0) << run.error;
    }
    for (std::size_t j = 0; j < kSegmentFiles.size(); ++j) {
        const std::vector<Stream> streams = streamsOf(segments / kSegmentFiles[j]);
        ASSERT_EQ(streams.size(), 1u) << "a segment has no sound";
        EXPECT_EQ(streams[0].frames, j == 3 ? 2 : 6) << kSegmentFiles[j];
    }
}

// The joined video and one machine's: the same frames at the same times and the same sound. The frames of the two
// are not equal: x264 carries its rate control from frame to frame and looks ahead, and a segment's starts afresh.
// Each segment though is exactly what one machine encodes for that segment's span alone (x264 at a fixed thread
// count is deterministic), so its frames decode equal to those.
TEST_F(CaptureSegments, TheJoinedVideoHasOneMachinesFramesTimesAndSound) {
    ORVANTH_REQUIRE_GL();
    makeAllSegments();
    for (const char* container : {"mp4", "mkv"}) {
        SCOPED_TRACE(container);
        const fs::path joined = dir / (std::string("joined.") + container);
        const fs::path whole = dir / (std::string("one machine.") + container);
        const RunResult run = join(joined);
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_NE(run.error.find("4 segments (20 frames) joined into"), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("the sound as a shard encoded it"), std::string::npos) << run.error;
        ASSERT_EQ(oneMachine(whole).status, 0);

        const std::vector<Stream> streams = streamsOf(joined);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].type, "video");
        EXPECT_EQ(streams[0].width, kSegmentWidth);
        EXPECT_EQ(streams[0].frames, 20);
        EXPECT_EQ(streams[1].type, "audio");
        const std::vector<std::string> times = frameTimes(joined);
        EXPECT_EQ(times.size(), 20u);
        EXPECT_EQ(times, frameTimes(whole));
        const std::string sound = decodedSound(joined);
        EXPECT_GT(sound.size(), 48000u * 2 * 19 / 10);
        EXPECT_TRUE(sound == decodedSound(whole)) << "the same sound, sample for sample";

        const std::vector<std::string> fromJoin = decodedFrames(joined);
        const std::vector<std::string> fromOne = decodedFrames(whole);
        ASSERT_EQ(fromJoin.size(), 20u);
        ASSERT_EQ(fromOne.size(), 20u);
        // Within x264's tolerance: near the other, and as near to the drawn frame as the other is, give or take.
        for (std::size_t i = 0; i < fromJoin.size(); ++i) {
            SCOPED_TRACE(i);
            const std::optional<PixelsRGBA8> drawn = readPng(frames / capture::frameFileName(90 + static_cast<int>(i)));
            ASSERT_TRUE(drawn.has_value());
            const std::string source = asDecoded(*drawn);
            EXPECT_LT(meanDifference(fromJoin[i], fromOne[i]), 4.0);
            EXPECT_LT(meanDifference(fromJoin[i], source), 1.25 * meanDifference(fromOne[i], source) + 0.5);
        }
        EXPECT_TRUE(noTemporaryIn(dir));
    }
    // Without the shard's sound (or with one from another soundtrack) the join encodes the sound itself, the same.
    for (const char* what : {"lost", "another soundtrack"}) {
        SCOPED_TRACE(what);
        const fs::path sound = segments / "soundtrack_000090-000109.m4a";
        const std::string kept = readFile(sound);
        if (std::string(what) == "lost") fs::remove(sound);
        else writeFile(segments / "soundtrack_000090-000109.txt",
                        std::regex_replace(readFile(segments / "soundtrack_000090-000109.txt"),
                                           std::regex("soundtrack [0-9a-f]+"), "soundtrack 0123456789abcdef"));
        const fs::path joined = dir / "joined again.mp4";
        const RunResult run = join(joined);
        ASSERT_EQ(run.status, 0) << run.error;
        EXPECT_NE(run.error.find("the sound encoded here"), std::string::npos) << run.error;
        EXPECT_TRUE(decodedSound(joined) == decodedSound(dir / "one machine.mp4"));
        writeFile(sound, kept);
    }

    // Segment by segment, against one machine's video of that segment's span alone: equal, frame for frame.
    const std::vector<std::string> fromJoin = decodedFrames(dir / "joined.mp4");
    const std::vector<std::pair<std::string, std::string>> spans{{"9", "9.6"}, {"9.6", "10.2"}, {"10.2", "10.8"},
                                                                 {"10.8", "11"}};
    for (std::size_t j = 0; j < spans.size(); ++j) {
        SCOPED_TRACE(spans[j].first);
        const fs::path alone = dir / ("alone " + std::to_string(j) + ".mp4");
        ASSERT_EQ(oneMachine(alone, spans[j].first, spans[j].second).status, 0);
        const std::vector<std::string> fromAlone = decodedFrames(alone);
        ASSERT_EQ(fromAlone.size(), j == 3 ? 2u : 6u);
        for (std::size_t i = 0; i < fromAlone.size(); ++i) {
            EXPECT_TRUE(fromAlone[i] == fromJoin[j * 6 + i]) << "frame " << j * 6 + i;
        }
    }
}

// A segment lost, cut short, or made from other frames or with other settings: the join names it in one line,
// with status 2, and writes nothing.
TEST_F(CaptureSegments, TheJoinRefusesALostDamagedOrForeignSegment) {
    ORVANTH_REQUIRE_GL();
    makeAllSegments();
    const fs::path second = segments / kSegmentFiles[1];
    const fs::path record = segments / "segment_000096-000101.txt";
    const std::string goodSegment = readFile(second);
    const std::string goodRecord = readFile(record);
    const auto recordWith = [&](const std::string& from, const std::string& to) {
        std::string text = goodRecord;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    const std::size_t programAt = goodRecord.find("\nprogram ") + 1;
    const std::string programLine = goodRecord.substr(programAt, goodRecord.find('\n', programAt) - programAt);
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string said;
    };
    const std::vector<Case> cases{
        {"lost", [&] { fs::remove(second); },
         "lacks 1 of the 4 segments of 9 to 11 s: segment_000096-000101.mp4 is missing"},
        {"lost with its record", [&] { fs::remove(second); fs::remove(record); },
         "segment_000096-000101.mp4 is missing"},
        {"cut short", [&] { fs::resize_file(second, goodSegment.size() / 2); },
         "segment_000096-000101.mp4 in " + segments.string() + "/ is not the file its record describes"},
        {"without its record", [&] { fs::remove(record); }, "segment_000096-000101.mp4 in " + segments.string() +
                                                                "/ has no record"},
        {"its record cut short", [&] { writeFile(record, goodRecord.substr(0, goodRecord.find("\nhash ") + 1)); },
         "segment_000096-000101.txt is not a segment's record that can be read"},
        {"another build", [&] { writeFile(record, recordWith(programLine, "program 0123456789abcdef")); },
         "the frames of segment_000096-000101.mp4 in " + segments.string() +
             "/ were drawn by another build of the demo (segment_000096-000101.txt)"},
        {"another rate", [&] { writeFile(record, recordWith("fps 10", "fps 30")); }, "are at 30 fps, not 10"},
        {"another size", [&] { writeFile(record, recordWith("size 128x72", "size 64x36")); }, "are 64x36, not 128x72"},
        {"other settings", [&] { writeFile(record, recordWith("-crf 18", "-crf 30")); },
         "were encoded with other settings"},
    };
    const fs::path video = dir / "joined.mp4";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        const RunResult run = join(video);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_NE(run.error.find(video.string() + " was not written"), std::string::npos) << run.error;
        EXPECT_FALSE(fs::exists(video));
        EXPECT_TRUE(noTemporaryIn(dir));
        writeFile(second, goodSegment);
        writeFile(record, goodRecord);
    }
    const RunResult run = join(video);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(streamsOf(video).at(0).frames, 20);
}

// A shard run again makes only its segments that are not there whole, and draws only their missing frames; a
// segment made from other frames stops it before it draws anything.
TEST_F(CaptureSegments, AShardRunAgainRemakesOnlyWhatIsNotWholeAndRefusesAForeignSegment) {
    ORVANTH_REQUIRE_GL();
    makeAllSegments();
    const fs::path last = segments / kSegmentFiles[3];
    const std::string lastBytes = readFile(last);
    const auto untouched = fs::last_write_time(segments / kSegmentFiles[0]);

    // Shard 0's segments: the last one cut short, the frames of the first one gone (its segment is whole).
    fs::resize_file(last, 100);
    for (int index = 90; index <= 95; ++index) fs::remove(frames / capture::frameFileName(index));
    fs::remove(frames / "frame_000109.png");
    RunResult run = shard(0, 3);
    ASSERT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.error.find("shard 0/3: 1 frames drawn, 1 already there; 1 segments encoded, 1 already there"),
              std::string::npos)
        << run.error;
    EXPECT_EQ(readFile(last), lastBytes) << "the same settings make the same file";
    EXPECT_EQ(fs::last_write_time(segments / kSegmentFiles[0]), untouched);
    EXPECT_FALSE(fs::exists(frames / "frame_000090.png")) << "a whole segment's frames are not drawn again";

    const fs::path record = segments / "segment_000102-000107.txt";
    std::string text = readFile(record);
    text.replace(text.find("fps 10"), 6, "fps 30");
    writeFile(record, text);
    fs::remove(frames / "frame_000096.png");  // shard 1's
    const auto framesBefore = framesIn(frames);
    run = shard(1, 3);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
    EXPECT_NE(run.error.find("the frames of segment_000102-000107.mp4 in " + segments.string() +
                             "/ are at 30 fps, not 10 (segment_000102-000107.txt): use another folder"),
              std::string::npos)
        << run.error;
    EXPECT_EQ(framesIn(frames), framesBefore);
}

TEST_F(CaptureSegments, SegmentOptionsThatCannotWorkAreRefused) {
    const std::string out = (dir / "frames").string() + "/";
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<Case> cases{
        {{"--segments", "s/", "--out", out}, "--segments goes with --shard K/N"},
        {{"--shard", "0/2", "--segments", "s/", "--size", "65x37", "--out", out}, "even width and height, not 65x37"},
        {{"--shard", "0/2", "--segment-frames", "6", "--out", out}, "--segment-frames"},
        {{"--shard", "0/2", "--segments", "s/", "--segment-frames", "0", "--out", out}, "--segment-frames"},
        {{"--assemble", out, "--segments", (dir / "none").string() + "/", "--out", (dir / "v.mp4").string()},
         "the segments folder"},
    };
    fs::create_directories(dir / "frames");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = span();
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult run = runCapture(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
    }
    EXPECT_FALSE(fs::exists(dir / "s"));
}

}  // namespace
}  // namespace orvanth::test
