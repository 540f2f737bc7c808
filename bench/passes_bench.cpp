// Times each render pass and the whole frame at 1280 x 720 and 640 x 360 (every draw followed by glFinish), and,
// before that, the start-up of this process up to its first swapped frame: context, vertex stage, the four passes'
// compile and link, the strip texture, one frame. Figures only.
//
// The strip texture is one transparent texel, so the scene program never takes the shout-out shortcut and always
// marches: the scene pass is timed at its full cost.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/render_pass.h"
#include "render/texture.h"
#include "shaders/shader_texts.h"
#include "tools/common/offscreen_context.h"

namespace {

using namespace orvanth;

constexpr float kBenchTime = 60.0f;  // a moment in the middle of the script

std::unique_ptr<tools::OffscreenContext> gContext;

struct Setup {
    std::unique_ptr<Texture2D> strip;
    OffscreenTarget composite;
    FrameInputs inputs;

    // A transparent strip and the demo's passes at width x height, the composite drawn offscreen.
    Setup(GLint width, GLint height, GLuint vertexStage)
        : strip(transparentStrip()),
          composite(width, height),
          inputs(frameInputs(createRenderPasses(shaders::fragmentProgramsInPassOrder(), vertexStage, width, height),
                             *strip, width, height, composite.framebuffer)) {}

    static std::unique_ptr<Texture2D> transparentStrip() {
        auto strip = std::make_unique<Texture2D>();
        const std::uint8_t texel[4] = {0, 0, 0, 0};
        strip->upload(1, 1, GL_RGBA, texel);
        return strip;
    }
};

std::unique_ptr<Setup> buildSetup(GLint width, GLint height, GLuint vertexStage) {
    return std::make_unique<Setup>(width, height, vertexStage);
}

// One set of passes per output size, built and warmed up (the first draw of a program compiles its code) once.
Setup& setupFor(GLint width, GLint height) {
    static std::map<std::pair<GLint, GLint>, std::unique_ptr<Setup>> setups;
    static const GLuint vertexStage = compileVertexStage(shaders::kVertexStage).name;
    auto& slot = setups[{width, height}];
    if (!slot) {
        slot = buildSetup(width, height, vertexStage);
        renderFrame(slot->inputs, [] { return kBenchTime; });
        glFinish();
    }
    return *slot;
}

void timePass(benchmark::State& state, int pass) {
    Setup& setup = setupFor(static_cast<GLint>(state.range(0)), static_cast<GLint>(state.range(1)));
    const DemoClock clock = [] { return kBenchTime; };
    for (int p = 0; p < pass; ++p) renderPass(setup.inputs, p, clock);  // the inputs this pass finds on its units
    glFinish();
    for (auto _ : state) {
        renderPass(setup.inputs, pass, clock);
        glFinish();
    }
}

void timeFrame(benchmark::State& state) {
    Setup& setup = setupFor(static_cast<GLint>(state.range(0)), static_cast<GLint>(state.range(1)));
    glFinish();
    for (auto _ : state) {
        renderFrame(setup.inputs, [] { return kBenchTime; });
        glFinish();
    }
}

double minimum(const std::vector<double>& values) {
    double result = values.empty() ? 0.0 : values.front();
    for (double v : values) result = std::min(result, v);
    return result;
}

void configure(benchmark::internal::Benchmark* b) {
    b->Args({1280, 720})->Args({640, 360})->ArgNames({"w", "h"});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
    b->ComputeStatistics("min", minimum)->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(timePass, scene, kScenePass)->Apply(configure);
BENCHMARK_CAPTURE(timePass, horizontal_blur, kHorizontalBlurPass)->Apply(configure);
BENCHMARK_CAPTURE(timePass, vertical_blur, kVerticalBlurPass)->Apply(configure);
BENCHMARK_CAPTURE(timePass, composite, kCompositePass)->Apply(configure);
BENCHMARK(timeFrame)->Apply(configure);

// Seconds since boot at which this process started (clock-tick resolution, 10 ms on most systems).
double processStartSinceBoot() {
    std::ifstream stat("/proc/self/stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t afterName = content.rfind(')');
    if (afterName == std::string::npos) return -1.0;
    // Fields after the command name start with field 3; the start time is field 22.
    std::size_t pos = afterName + 2;
    for (int field = 3; field < 22; ++field) pos = content.find(' ', pos) + 1;
    return std::stod(content.substr(pos)) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double secondsSinceBoot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The demo's start-up from the GL context on (vertex stage, four passes, strip texture, sampler units), one frame
// at 1280 x 720 and the swap.
void reportFirstFrame(std::chrono::steady_clock::time_point mainEntered) {
    std::string error;
    gContext = tools::createOffscreenContext(error);
    if (!gContext) {
        std::fprintf(stderr, "passes_bench: %s\n", error.c_str());
        std::exit(2);
    }
    const auto contextReady = std::chrono::steady_clock::now();
    const GLuint vertexStage = compileVertexStage(shaders::kVertexStage).name;
    const Setup setup(1280, 720, vertexStage);
    glFinish();
    const auto built = std::chrono::steady_clock::now();
    renderFrame(setup.inputs, [] { return kBenchTime; });
    platform::device::swap(gContext->window.get());
    glFinish();
    const auto swapped = std::chrono::steady_clock::now();
    const double sinceStart = secondsSinceBoot() - processStartSinceBoot();

    const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("first frame at 1280x720: %.0f ms after process start (10 ms resolution), %.0f ms after main\n",
                sinceStart * 1000.0, ms(swapped - mainEntered));
    std::printf("  context %.0f ms, vertex stage + 4 programs compiled and linked + targets %.0f ms, "
                "first frame (incl. first-draw code generation) %.0f ms\n",
                ms(contextReady - mainEntered), ms(built - contextReady), ms(swapped - built));
}

}  // namespace

int main(int argc, char** argv) {
    const auto mainEntered = std::chrono::steady_clock::now();
    reportFirstFrame(mainEntered);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
