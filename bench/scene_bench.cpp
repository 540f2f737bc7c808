// The scene pass alone at 1280 x 720 and 640 x 360 at a few script times (the camera close to the sculpture is the
// costly case: most rays run all their march steps), and the cost of building the scene program: compile and link,
// and the first draw, where the GL generates the program's code. Figures only.
//
// The strip texture is one transparent texel, so every pixel marches. The GL's shader cache is switched off so
// that every build compiles from scratch.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/render_pass.h"
#include "render/texture.h"
#include "shaders/shader_texts.h"
#include "tools/common/offscreen_context.h"

namespace {

using namespace orvanth;

struct SceneSetup {
    Texture2D strip;
    FrameInputs inputs;
};

GLuint vertexStage() {
    static const GLuint stage = compileVertexStage(shaders::kVertexStage);
    return stage;
}

// One set of passes per output size, built and drawn once (the first draw generates the program's code).
SceneSetup& setupFor(GLint width, GLint height) {
    static std::map<std::pair<GLint, GLint>, std::unique_ptr<SceneSetup>> setups;
    auto& slot = setups[{width, height}];
    if (!slot) {
        slot = std::make_unique<SceneSetup>();
        const std::uint8_t transparent[4] = {0, 0, 0, 0};
        slot->strip.upload(1, 1, GL_RGBA, transparent);
        slot->inputs.passes = createRenderPasses(shaders::fragmentProgramsInPassOrder(), vertexStage(), width, height);
        slot->inputs.width = width;
        slot->inputs.height = height;
        slot->inputs.image = &slot->strip;
        renderPass(slot->inputs, kScenePass, [] { return 0.0f; });
        glFinish();
    }
    return *slot;
}

// range(0), range(1): output size; range(2): script time in hundredths of a second.
void scenePass(benchmark::State& state) {
    SceneSetup& setup = setupFor(static_cast<GLint>(state.range(0)), static_cast<GLint>(state.range(1)));
    const float time = static_cast<float>(state.range(2)) / 100.0f;
    for (auto _ : state) {
        renderPass(setup.inputs, kScenePass, [time] { return time; });
        glFinish();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.range(0) * state.range(1)) * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// A fresh fragment shader and program: compile, link.
void compileAndLink(benchmark::State& state) {
    for (auto _ : state) {
        GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
        const char* text = shaders::kSceneProgram;
        glShaderSource(fragment, 1, &text, nullptr);
        glCompileShader(fragment);
        GLuint program = glCreateProgram();
        glAttachShader(program, vertexStage());
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        state.PauseTiming();
        if (linked != GL_TRUE) state.SkipWithError("the scene program did not link");
        glDeleteProgram(program);
        glDeleteShader(fragment);
        state.ResumeTiming();
    }
}

// Compile, link and one draw into a single pixel: the draw is where the GL generates the program's machine code.
void compileLinkAndFirstDraw(benchmark::State& state) {
    OffscreenTarget pixel(1, 1);
    for (auto _ : state) {
        RenderPass pass = createRenderPass(shaders::kSceneProgram, vertexStage(), 1, 1, "scene program");
        glBindFramebuffer(GL_FRAMEBUFFER, pixel.framebuffer);
        glViewport(0, 0, 1, 1);
        glUseProgram(pass.program);
        glRecti(-1, -1, 1, 1);
        glFinish();
        state.PauseTiming();
        glUseProgram(0);
        glDeleteProgram(pass.program);
        glDeleteFramebuffers(1, &pass.framebuffer);
        glDeleteTextures(1, &pass.colourTexture);
        state.ResumeTiming();
    }
}

// 60 s: the approach, wide view; 105.5 s: the first beat phase, close to the sculpture; 150 s: the camera inside the
// sculpture's reach in the second beat phase; 185 s: the calm phase, the sculpture filling the view.
void sceneArguments(benchmark::internal::Benchmark* b) {
    for (const auto& size : {std::pair{1280, 720}, std::pair{640, 360}}) {
        for (int hundredths : {6000, 10550, 15000, 18500}) b->Args({size.first, size.second, hundredths});
    }
    b->ArgNames({"w", "h", "t_cs"});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(scenePass)->Apply(sceneArguments);
BENCHMARK(compileAndLink)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(compileLinkAndFirstDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::string error;
    const std::unique_ptr<tools::OffscreenContext> context = tools::createOffscreenContext(error);
    if (!context) {
        std::fprintf(stderr, "scene_bench: %s\n", error.c_str());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
