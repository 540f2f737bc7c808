// orvanth-capture with a soundtrack the demo would refuse: one line naming why and status 2, before any GL or
// ffmpeg is started and without reading the samples; the default soundtrack refused only takes the sound away.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

TEST(CaptureSoundtrack, ANamedSoundtrackTheDemoWouldRefuseGetsOneLineAndStatusTwo) {
    const fs::path dir = scratchFolder("capture_refused_soundtrack");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    struct Case {
        const char* name;
        WaveLayout layout;
        std::uint32_t declaredDataBytes;
        std::uint64_t fileBytes;  // sparse past the header
        const char* said;
    };
    const WaveLayout cd{wavePcm, 2, 44100, 16};
    const std::vector<Case> cases = {
        {"ten_hz.wav", {wavePcm, 1, 10, 16}, 200, 44 + 200, "plays at a rate outside 8 to 192 kHz"},
        {"four_gb.wav", cd, 0xFFFFFFF0u, 44 + 0xFFFFFFF0ull, "lasts more than an hour"},
        {"truncated.wav", cd, 176400, 44 + 176399, "declares more sound than the file holds"},
        {"no_whole_frame.wav", cd, 3, 44 + 176400, "declares no sound (not one whole frame)"},
        {"no_data.wav", cd, 0, 44 + 176400, "declares no sound (not one whole frame)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path music = dir / c.name;
        writeFile(music, waveHeaderBytes(c.layout, c.declaredDataBytes));
        fs::resize_file(music, c.fileBytes);
        // The span would come from the soundtrack (no --to): a sequence, which needs no ffmpeg.
        const RunResult run = runCapture({"--from", "0", "--fps", "1", "--out", (out / "frames").string() + "/",
                                          "--soundtrack", music.string()},
                                         pipedOutput());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find("cannot use the soundtrack " + music.string() + ": it " + c.said), std::string::npos) << run.error;
        EXPECT_TRUE(!fs::exists(out / "frames") || filesIn(out / "frames").empty());
        // A check of a video run says the same, not something about the span the soundtrack would give.
        const RunResult check = runCapture({"--check", "--soundtrack", music.string(), "--out", (out / "z.mp4").string()},
                                           pipedOutput());
        EXPECT_EQ(check.status, 2);
        EXPECT_EQ(check.error, run.error);
        fs::remove(music);
    }
}

}  // namespace
}  // namespace orvanth::test
