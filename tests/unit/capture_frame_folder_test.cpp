// What the capture tool reads back from disk without the GL: frame folders left by shards, and the soundtrack's
// length that ends the default span.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/paths.h"
#include "tools/capture/frame_folder.h"
#include "tools/capture/png_image.h"
#include "tools/capture/soundtrack_length.h"

namespace orvanth::capture {
namespace {

namespace fs = std::filesystem;

class FrameFolder : public testing::Test {
protected:
    void SetUp() override {
        dir = test::testBuildDir() / "frame_folder" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }

    // Frames number..number+count-1 of a tiny picture, as a sequence writes them.
    void writeFrames(std::int64_t first, std::int64_t count, int width = 4, int height = 2) {
        PixelsRGBA8 pixels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
        for (std::int64_t i = first; i < first + count; ++i) {
            std::string error;
            ASSERT_TRUE(writePng((dir / frameFileName(i)).string(), pixels, error)) << error;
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
    EXPECT_EQ(*check.size, (PngSize{4, 2}));
}

TEST_F(FrameFolder, MissingAndCutShortFramesAreCountedAndTheFirstNamed) {
    writeFrames(90, 10);
    for (const int gone : {91, 95, 96, 98}) fs::remove(dir / frameFileName(gone));
    fs::resize_file(dir / frameFileName(93), fs::file_size(dir / frameFileName(93)) - 1);
    const FrameFolderCheck check = checkFrameFolder(dir.string(), schedule);
    EXPECT_EQ(check.error, dir.string() +
                               " lacks 5 of the 10 frames of 9 to 10 s at 10 fps (missing or cut short): "
                               "frame_000091.png, frame_000093.png, frame_000095.png, ...");
}

TEST_F(FrameFolder, FramesOfAnotherSizeAreRefused) {
    writeFrames(90, 10);
    writeFrames(97, 1, 8, 2);
    const FrameFolderCheck check = checkFrameFolder(dir.string(), schedule);
    EXPECT_NE(check.error.find("frame_000097.png is 8x2 but frame_000090.png is 4x2"), std::string::npos)
        << check.error;
}

TEST_F(FrameFolder, OnlyAPngThatIsThereWholeHasASize) {
    writeFrames(90, 1, 6, 4);
    const fs::path good = dir / frameFileName(90);
    EXPECT_EQ(wholePngSize(good.string()), (PngSize{6, 4}));
    const auto decoded = readPng(good.string());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 6);
    EXPECT_EQ(decoded->at(5, 3, 0), 200);

    std::ofstream(dir / "text.png") << "not a PNG file, and long enough to hold a PNG header and its end";
    fs::copy_file(good, dir / "cut.png");
    fs::resize_file(dir / "cut.png", fs::file_size(good) - 12);  // without its end chunk
    std::ofstream(dir / "empty.png");
    for (const char* name : {"text.png", "cut.png", "empty.png", "absent.png"}) {
        EXPECT_FALSE(wholePngSize((dir / name).string())) << name;
    }
    EXPECT_FALSE(readPng((dir / "text.png").string()));
}

TEST(SoundtrackLength, TheBuiltSoundtrackLastsItsTwoHundredAndSixtyFourSeconds) {
    const auto seconds = soundtrackSeconds((test::runDir() / "soundtrack.wav").string());
    ASSERT_TRUE(seconds);
    EXPECT_DOUBLE_EQ(*seconds, 264.0);
    EXPECT_FALSE(soundtrackSeconds((test::runDir() / "Texture_ShoutOut_Orvanth demo.png").string()));
    EXPECT_FALSE(soundtrackSeconds((test::runDir() / "no such soundtrack.wav").string()));
}

}  // namespace
}  // namespace orvanth::capture
