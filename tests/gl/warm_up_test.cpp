// The warm-up before demo time: after it, the first frame must not make the GL generate any program's code.
//
// Counted, not timed: the GL's on-disk shader cache stores each piece of code as it is generated, so its entries are
// counted in a folder of its own before and after the warm-up and after the first frame. The folder has to be
// chosen before the process makes its GL context, so the counting runs in a child: this test binary again, with the
// cache pointed at a fresh folder and ORVANTH_WARM_UP_COUNTS set.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/pipeline.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCountsVariable = "ORVANTH_WARM_UP_COUNTS";

int cacheEntries(const fs::path& folder) {
    int entries = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file()) ++entries;
    }
    return entries;
}

// The cache writes its entries on a thread of its own: wait until the count has held still for a while.
int settledCacheEntries(const fs::path& folder) {
    using namespace std::chrono_literals;
    int count = cacheEntries(folder);
    for (int still = 0, polls = 0; still < 10 && polls < 300; ++polls) {
        std::this_thread::sleep_for(50ms);
        const int now = cacheEntries(folder);
        still = now == count ? still + 1 : 0;
        count = now;
    }
    return count;
}

// In the child: start-up as the demo does it, counting cache entries after building, after the warm-up and after
// the first frame, written to standard output as three numbers.
void countCacheEntriesAroundTheWarmUp(const fs::path& cacheFolder) {
    ASSERT_TRUE(requireGL());
    constexpr GLint kWidth = 64;
    constexpr GLint kHeight = 36;
    const std::unique_ptr<Pipeline> pipeline =
        buildPipeline(kWidth, kHeight, (runDir() / kShoutOutStripFile).string().c_str());
    ASSERT_EQ(pipeline->strip, StripLoad::Loaded);
    const OffscreenTarget composite(kWidth, kHeight);
    FrameInputs& inputs = pipeline->frame;
    inputs.compositeTarget = composite.framebuffer;
    glFinish();
    const int built = settledCacheEntries(cacheFolder);
    warmUpPasses(inputs);
    const int warmedUp = settledCacheEntries(cacheFolder);
    renderFrame(inputs, [] { return 105.5f; });
    glFinish();
    const int firstFrame = settledCacheEntries(cacheFolder);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::printf("%d %d %d\n", built, warmedUp, firstFrame);
}

TEST(WarmUp, TheFirstFrameAfterItGeneratesNoCode) {
    if (const char* cacheFolder = std::getenv(kCountsVariable)) {
        countCacheEntriesAroundTheWarmUp(cacheFolder);
        return;
    }
    const fs::path cacheFolder = scratchFolder() / "shader-cache";
    fs::create_directories(cacheFolder);
    const std::optional<std::string> output =
        runAndCapture({fs::read_symlink("/proc/self/exe").string(), "--gtest_filter=WarmUp.TheFirstFrameAfterItGeneratesNoCode"},
                      {{kCountsVariable, cacheFolder.string()},
                       {"MESA_SHADER_CACHE_DIR", cacheFolder.string()},
                       {"MESA_SHADER_CACHE_DISABLE", std::nullopt},
                       {"MESA_GLSL_CACHE_DISABLE", std::nullopt}},
                      std::chrono::seconds(300));
    ASSERT_TRUE(output.has_value()) << "the counting child failed";
    // gtest's own lines come first; the counts are the child's one line of three numbers.
    std::istringstream lines(*output);
    std::string line;
    int built = -1;
    int warmedUp = -1;
    int firstFrame = -1;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "%d %d %d", &built, &warmedUp, &firstFrame) == 3) break;
    }
    ASSERT_GE(built, 0) << "no counts in the child's output:\n" << *output;
    EXPECT_GT(warmedUp, built) << "the warm-up generated no code that the cache saw: the count proves nothing";
    EXPECT_EQ(firstFrame, warmedUp) << "the first frame after the warm-up generated code";
}

}  // namespace
}  // namespace orvanth::test
