// What the capture tool reads back from disk without the GL: frame folders left by shards, and the soundtrack's
// length that ends the default span.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tools/capture/frame_folder.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/common/png_image.h"

namespace orvanth::capture {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own, and a schedule to check the folder against once
// writeFrames has filled it.
class FrameFolder : public testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders apart, so tests run at the same time in separate
        // processes do not clear each other's files.
        dir = test::testBuildDir() / "frame_folder" / testing::UnitTest::GetInstance()->current_test_info()->name();
        // Frames left by an earlier run would fill the gaps a test makes; a folder that does not
        // exist yet is no error here.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Frames number..number+count-1 of a tiny picture, as a sequence writes them.
    void writeFrames(std::int64_t first, std::int64_t count, int width = 4, int height = 2) {
        PixelsRGBA8 pixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
        for (std::int64_t i = first; i < first + count; ++i) {
            std::string error;
            // A failure here returns from writeFrames only; the calling test runs on with the
            // frames written so far.
            ASSERT_TRUE(tools::writePng((dir / frameFileName(i)).string(), pixels, error)) << error;
        }
    }

    fs::path dir;
    const FrameSchedule schedule = makeSchedule(9.0, 10.0, 10);  // frames 90 to 99
};

TEST_F(FrameFolder, AWholeFolderHasOneSize) {
    writeFrames(88, 14);  // more than the span: the others do not matter
    const FrameFolderCheck check = checkFrameFolder(dir.string(), schedule);
    EXPECT_EQ(check.error, "");
    ASSERT_TRUE(check.size);
    EXPECT_EQ(*check.size, (tools::PngSize{4, 2}));
}

TEST_F(FrameFolder, MissingAndCutShortFramesAreCountedAndTheFirstNamed) {
    writeFrames(90, 10);
    for (const int gone : {91, 95, 96, 98}) fs::remove(dir / frameFileName(gone));
    // One byte less already cuts into the PNG's closing chunk, so frame 93 joins the four removed
    // ones: 91, 93, 95, 96 and 98 make the 5 in the message, which names the first three in order.
    fs::resize_file(dir / frameFileName(93), fs::file_size(dir / frameFileName(93)) - 1);
    const FrameFolderCheck check = checkFrameFolder(dir.string(), schedule);
    EXPECT_EQ(check.error, dir.string() +
                               " lacks 5 of the 10 frames of 9 to 10 s at 10 fps (missing or cut short): "
                               "frame_000091.png, frame_000093.png, frame_000095.png, ...");
}

TEST_F(FrameFolder, FramesOfAnotherSizeAreRefused) {
    writeFrames(90, 10);
    // Overwrites frame 97 alone with another whole PNG, so only the comparison with the span's
    // first frame can refuse the folder.
    writeFrames(97, 1, 8, 2);
    const FrameFolderCheck check = checkFrameFolder(dir.string(), schedule);
    EXPECT_NE(check.error.find("frame_000097.png is 8x2 but frame_000090.png is 4x2"), std::string::npos)
        << check.error;
}

TEST_F(FrameFolder, OnlyAPngThatIsThereWholeHasASize) {
    writeFrames(90, 1, 6, 4);
    const fs::path good = dir / frameFileName(90);
    EXPECT_EQ(tools::wholePngSize(good.string()), (tools::PngSize{6, 4}));
    const auto decoded = tools::readPng(good.string());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->at(5, 3, 0), 200);

    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir / "text.png") << "not a PNG file, and long enough to hold a PNG header and its end";
    fs::copy_file(good, dir / "cut.png");
    // A PNG's end chunk is 12 bytes: length, type and checksum of 4 each, and no data. The cut
    // falls exactly between two chunks, so only the absent end gives it away.
    fs::resize_file(dir / "cut.png", fs::file_size(good) - 12);  // without its end chunk
    std::ofstream(dir / "empty.png");
    for (const char* name : {"text.png", "cut.png", "empty.png", "absent.png"}) {
        EXPECT_FALSE(tools::wholePngSize((dir / name).string())) << name;
    }
    EXPECT_FALSE(tools::readPng((dir / "text.png").string()));
}

// The baseline manifest: each claim refused further down departs from it in one respect.
FolderManifest tenFps() { return manifestFor(makeSchedule(9.0, 10.0, 10), 64, 36, false, "0123456789abcdef", "none"); }

TEST(FolderManifest, ReadsBackWhatItWrites) {
    // 9.05 s is 90.5 steps at 10 fps and takes the later number, 91, so the grid starts at 9.05 -
    // 91/10 = -0.05 s.
    const FolderManifest written = manifestFor(makeSchedule(9.05, 10.0, 10), 64, 36, true, "0123456789abcdef", "none");
    const std::optional<FolderManifest> read = parseManifest(manifestText(written));
    ASSERT_TRUE(read.has_value()) << manifestText(written);
    EXPECT_EQ(read->fps, 10);
    EXPECT_NEAR(read->gridOrigin, -0.05, 1e-12);  // frame_000091 shows 9.05 s
    EXPECT_EQ(read->width, 64);
    EXPECT_EQ(read->height, 36);
    EXPECT_TRUE(read->scene);
    EXPECT_EQ(read->program, "0123456789abcdef");
    EXPECT_EQ(read->strip, "none");
}

TEST(FolderManifest, RefusesATextItDidNotWrite) {
    const std::string good = manifestText(tenFps());
    // Each text breaks one thing. The replacements work on copies, so good stays intact, and the
    // counts 6 and 10 are the lengths of the pieces they replace.
    for (const std::string& text :
         {std::string(), std::string("something else\n"), good.substr(0, good.find("size")),
          good + "extra line\n", std::string(good).replace(good.find("fps 10"), 6, "fps 0"),
          std::string(good).replace(good.find("size 64x36"), 10, "size 64y36")}) {
        EXPECT_FALSE(parseManifest(text).has_value()) << text;
    }
}

TEST_F(FrameFolder, TheFirstRunClaimsTheFolderAndOnlyRunsThatAgreeShareIt) {
    writeFrames(90, 2);
    EXPECT_NE(claimFrameFolder(dir.string(), tenFps(), true).find("holds frames but no orvanth-frames.txt"),
              std::string::npos);
    fs::remove_all(dir);
    fs::create_directories(dir);
    EXPECT_EQ(claimFrameFolder(dir.string(), tenFps(), false), "");
    EXPECT_FALSE(fs::exists(dir / kFolderManifest)) << "only a claim writes";
    EXPECT_EQ(claimFrameFolder(dir.string(), tenFps(), true), "");
    EXPECT_TRUE(fs::exists(dir / kFolderManifest));
    // A later span on the same grid, resumed from where another stopped, agrees.
    EXPECT_EQ(claimFrameFolder(dir.string(), manifestFor(makeSchedule(9.3, 12.0, 10), 64, 36, false,
                                                         "0123456789abcdef", "none"), true),
              "");
    struct Case {
        FolderManifest wanted;
        const char* said;
    };
    FolderManifest otherProgram = tenFps();
    otherProgram.program = "fedcba9876543210";
    FolderManifest otherStrip = tenFps();
    otherStrip.strip = "fedcba9876543210";
    for (const Case& c : std::vector<Case>{
             {manifestFor(makeSchedule(3.0, 3.5, 30), 64, 36, false, "0123456789abcdef", "none"), "at 10 fps, not 30"},
             {manifestFor(makeSchedule(9.05, 10.0, 10), 64, 36, false, "0123456789abcdef", "none"),
              "on a grid from 0 s, not from -0.05"},
             {manifestFor(makeSchedule(9.0, 10.0, 10), 32, 18, false, "0123456789abcdef", "none"), "64x36, not 32x18"},
             {manifestFor(makeSchedule(9.0, 10.0, 10), 64, 36, true, "0123456789abcdef", "none"), "not scene passes"},
             {otherProgram, "another build"},
             {otherStrip, "another strip"}}) {
        const std::string refused = claimFrameFolder(dir.string(), c.wanted, true);
        EXPECT_NE(refused.find(c.said), std::string::npos) << refused;
    }
    const std::string kept = test::readFile(dir / kFolderManifest);
    EXPECT_EQ(kept, manifestText(tenFps())) << "a refused run leaves the manifest as the first run wrote it";
}

// Needs the built soundtrack in the run directory. The strip file and a missing file both give no
// length rather than zero, so neither can be mistaken for a soundtrack that lasts no time.
TEST(SoundtrackLength, TheBuiltSoundtrackLastsItsTwoHundredAndSixtyFourSeconds) {
    const auto seconds = soundtrackSeconds((test::runDir() / kSoundtrackFile).string());
    ASSERT_TRUE(seconds);
    EXPECT_DOUBLE_EQ(*seconds, 264.0);
    EXPECT_FALSE(soundtrackSeconds((test::runDir() / kShoutOutStripFile).string()));
    EXPECT_FALSE(soundtrackSeconds((test::runDir() / "no such soundtrack.wav").string()));
}

}  // namespace
}  // namespace orvanth::capture
