// The tools read the soundtrack through the demo's reader: a file the demo would refuse gives the capture tool no
// length and the viewer no sound, each with the reason, at once and without reading the samples.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/soundtrack_length.h"
#include "tools/common/data_file.h"
#include "tools/view/soundtrack.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

// The header's data size and the file's real size are separate columns, so a row can make them
// agree or disagree.
struct Refused {
    const char* name;
    WaveLayout layout;
    std::uint32_t declaredDataBytes;
    std::uint64_t fileBytes;  // the header and as much of the data as the file holds (sparse)
    // Only the end that both messages share: the capture tool puts "the soundtrack" and the path
    // before it, the viewer "cannot read", the path and "it".
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as
// the raw bytes of the struct.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class RefusedSoundtrack : public testing::TestWithParam<Refused> {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        folder_ = testBuildDir() / "tool_soundtrack" / GetParam().name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "soundtrack.wav";
        writeFile(file_, waveHeaderBytes(GetParam().layout, GetParam().declaredDataBytes));
        fs::resize_file(file_, GetParam().fileBytes);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path file_;

private:
    fs::path folder_;
};

TEST_P(RefusedSoundtrack, GivesTheCaptureNoLengthAndTheViewerNoSoundWithTheReason) {
    EXPECT_EQ(capture::soundtrackSeconds(file_.string()), std::nullopt);
    EXPECT_EQ(tools::soundtrackProblem(file_.string()), "it " + std::string(GetParam().reason));

    view::Soundtrack player;
    std::string error;
    EXPECT_FALSE(player.open(file_.string(), error));
    EXPECT_EQ(error, "cannot read " + file_.string() + ": it " + GetParam().reason);
    player.playFrom(1.0);
    EXPECT_EQ(player.position(), 0.0);
}

constexpr WaveLayout kCdAudio{wavePcm, 2, 44100, 16};

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedSoundtrack,
    testing::Values(Refused{"TenHz", {wavePcm, 1, 10, 16}, 200, 44 + 200, "plays at a rate outside 8 to 192 kHz"},
                    Refused{"FourGigabytesDeclared", kCdAudio, 0xFFFFFFF0u, 44 + 0xFFFFFFF0ull, "lasts more than an hour"},
                    Refused{"Truncated", kCdAudio, 176400, 44 + 176399, "declares more sound than the file holds"},
                    Refused{"NoWholeFrame", kCdAudio, 3, 44 + 176400, "declares no sound (not one whole frame)"},
                    Refused{"NoData", kCdAudio, 0, 44 + 176400, "declares no sound (not one whole frame)"}),
    [](const testing::TestParamInfo<Refused>& param) { return std::string(param.param.name); });

TEST(ToolSoundtrack, APlayableOneHasItsLengthFromTheHeader) {
    const fs::path folder = testBuildDir() / "tool_soundtrack" / "playable";
    fs::create_directories(folder);
    const WaveLayout layout{wavePcm, 1, 8000, 16};
    writeFile(folder / "two.wav", waveFileBytes(layout, toneSamples(layout, 2.5)));
    EXPECT_EQ(capture::soundtrackSeconds((folder / "two.wav").string()), 2.5);
    EXPECT_EQ(tools::soundtrackProblem((folder / "two.wav").string()), "");
    EXPECT_EQ(tools::soundtrackProblem((folder / "none.wav").string()), "it is not there");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace orvanth::test
