/*
 * Checks the ffmpeg argument list and the progress text as plain values, without running a
 * recording. The two lookup helpers search the list, one of them by occurrence, because options
 * such as -i, -f and -pix_fmt stand once for the raw frames and again for the soundtrack or the
 * output. The progress tests compare whole strings, so spacing and rounding count too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/capture/progress_line.h"
#include "tools/capture/video_pipe.h"

namespace orvanth::capture {
namespace {

bool has(const std::vector<std::string>& args, const std::string& arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

// The value that follows `option` the first time it appears; "" when it does not.
std::string after(const std::vector<std::string>& args, const std::string& option, int occurrence = 0) {
    // An option in last place has no value after it, and writing i + 1 keeps an empty list from
    // wrapping the unsigned size.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        // The count goes down only on a match: with occurrence 1 the first "-i" lowers it to 0 and
        // the second one returns.
        if (args[i] == option && occurrence-- == 0) return args[i + 1];
    }
    return "";
}

TEST(FfmpegArguments, RawFramesOnItsInputAndTheSoundtrackCutToTheSpan) {
    VideoSettings settings{"out/demo.mp4", Container::Mp4, 64, 36, 10, 9.0, 0.3, std::string("music.wav")};
    const std::vector<std::string> args = ffmpegArguments(settings, "out/.demo.mp4.partial-abc");
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(after(args, "-f"), "rawvideo");
    EXPECT_EQ(after(args, "-pix_fmt"), "rgba");
    EXPECT_EQ(after(args, "-s"), "64x36");
    EXPECT_EQ(after(args, "-framerate"), "10");
    EXPECT_EQ(after(args, "-i"), "pipe:0");
    EXPECT_EQ(after(args, "-ss"), "9");
    EXPECT_EQ(after(args, "-t"), "0.3");
    EXPECT_EQ(after(args, "-i", 1), "file:music.wav");
    EXPECT_EQ(after(args, "-vf"), "vflip") << "GL rows come bottom row first";
    EXPECT_EQ(after(args, "-pix_fmt", 1), "yuv420p");
    EXPECT_EQ(after(args, "-af"), "apad=whole_dur=0.3") << "a soundtrack that ends sooner is padded to the span";
    EXPECT_EQ(after(args, "-f", 1), "mp4");
    EXPECT_EQ(args.back(), "file:out/.demo.mp4.partial-abc");
}

TEST(FfmpegArguments, NamesAreAlwaysFilesAndNeverOptionsOrOtherProtocols) {
    // The soundtrack name starts with a dash and holds a protocol prefix; as one argument behind
    // "file:" it can be read as neither.
    VideoSettings settings{"x.mkv", Container::Matroska, 64, 36, 30, 0.0, 1.0, std::string("-i concat:a|b")};
    const std::vector<std::string> args = ffmpegArguments(settings, "-y");
    EXPECT_TRUE(has(args, "file:-i concat:a|b"));
    EXPECT_EQ(args.back(), "file:-y");
    EXPECT_EQ(after(args, "-f", 1), "matroska");
    EXPECT_FALSE(has(args, "sh"));
}

TEST(FfmpegArguments, WithoutASoundtrackThereIsNoAudioInput) {
    VideoSettings settings{"x.mp4", Container::Mp4, 64, 36, 30, 5.0, 1.0, std::nullopt};
    const std::vector<std::string> args = ffmpegArguments(settings, "t");
    EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
    EXPECT_FALSE(has(args, "-af"));
    EXPECT_FALSE(has(args, "1:a"));
}

TEST(ProgressLine, FramesRateAndTimeLeft) {
    // With no time elapsed there is no rate, so the rate and time left are omitted.
    EXPECT_EQ(formatProgress(0, 100, 0.0), "frame 0/100 (0%)");
    EXPECT_EQ(formatProgress(25, 100, 10.0), "frame 25/100 (25%)  2.50 fps  0:30 left");
    // 600 frames in 20 s are 30 fps; the 16800 left take 560 s, which is 9:20.
    EXPECT_EQ(formatProgress(600, 17400, 20.0), "frame 600/17400 (3%)  30.0 fps  9:20 left");
    EXPECT_EQ(formatProgress(10, 10, 4.0), "frame 10/10 (100%)  2.50 fps  0:00 left");
}

TEST(ProgressLine, DurationsRoundUpToWholeSeconds) {
    EXPECT_EQ(formatDuration(0.0), "0:00");
    EXPECT_EQ(formatDuration(0.2), "0:01");
    EXPECT_EQ(formatDuration(59.0), "0:59");
    EXPECT_EQ(formatDuration(725.0), "12:05");
    EXPECT_EQ(formatDuration(3723.0), "1:02:03");
    EXPECT_EQ(formatDuration(-3.0), "0:00");
}

}  // namespace
}  // namespace orvanth::capture
