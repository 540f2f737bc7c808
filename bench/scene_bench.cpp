// The shipped scene program against the frozen baseline (the scene program as first written), in one run, side by
// side at the same script times and output sizes; and what the first frame after start-up costs next to a steady
// one. Figures only.
//
// With --variant DIR, scene programs made of DIR's scene_interface.glsl, scene_toolkit.glsl, scene_map.glsl and
// scene_shading.glsl (read when the bench starts, so no build is needed) take their turns in the same rounds, and
// each table is followed by their ratios beside the shipped one's: a change to the shaders measured against the
// shipped program in one run. Give it the shaders/ folder of a copy of the sources, changed.
//
// Machines are shared and noisy: the programs take turns (interleaved, the order rotated every round), each
// figure is the minimum of N rounds, and both wall time and process CPU time are given (the GL's rasteriser
// threads run in this process, so its CPU time counts their work too). Ratios are shipped / baseline.
//
//   bench_scene_bench [--rounds N] [--size WxH] [--script-size WxH] [--times T,T,...] [--skip-start]
//                     [--skip-dear] [--skip-script] [--variant DIR]...
//
// --times replaces the script times of the first table; --skip-start, --skip-dear and --skip-script leave out the
// first-frame figures, the table of the dear span and the whole script.
//
// The strip texture is one transparent texel, so no pixel takes the greetings' shortcut: every pixel marches. The
// GL's shader cache is switched off, so that the first-frame figures include the code generation.
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/baseline/baseline_scene.h"
#include "render/frame.h"
#include "render/offscreen_target.h"
#include "render/pipeline.h"
#include "render/render_pass.h"
#include "render/texture.h"
#include "shaders/shader_texts.h"
#include "tools/common/offscreen_context.h"

namespace {

using namespace orvanth;

// 9 s: the intro with the fade half way; 60 s: the approach, wide view; 68 s: the sculpture growing in; 105.5 s:
// the first beat phase, close to the sculpture; 150 s: the camera inside the sculpture's reach; 185 s: the calm
// phase, the sculpture filling the view; 219 s and 240 s: the greetings phase with the sculpture inside out.
constexpr float kSceneTimes[] = {9.0f, 60.0f, 68.0f, 105.5f, 150.0f, 185.0f, 219.0f, 240.0f};
// The dearest span of the script: the beat phases' short shots close to the sculpture, rays passing it and going
// on to the ring or the floor; every 2 s.
constexpr float kDearFrom = 100.0f;
constexpr float kDearTo = 130.0f;
constexpr float kDearStep = 2.0f;

struct Cost {
    double wallMs = std::numeric_limits<double>::infinity();
    double cpuMs = std::numeric_limits<double>::infinity();

    void keepLower(const Cost& other) {
        wallMs = std::min(wallMs, other.wallMs);
        cpuMs = std::min(cpuMs, other.cpuMs);
    }
};

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Runs `work` and waits for the GL to finish it.
template <typename Work>
Cost measure(Work&& work) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuMs();
    work();
    glFinish();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count(),
            processCpuMs() - cpuStart};
}

void makeTransparentStrip(Texture2D& strip) {
    const std::uint8_t texel[4] = {0, 0, 0, 0};
    strip.upload(1, 1, GL_RGBA, texel);
}

GLuint vertexStage() {
    static const GLuint stage = compileVertexStage(shaders::kVertexStage).name;
    return stage;
}

// The four passes of the demo at one size, with either scene program, drawing into an offscreen composite target.
struct Frame {
    OffscreenTarget composite;
    FrameInputs inputs;

    Frame(const char* sceneProgram, const Texture2D& strip, GLint width, GLint height)
        : composite(width, height),
          inputs(frameInputs(passesWithScene(sceneProgram, width, height), strip, width, height,
                             composite.framebuffer)) {}

    static RenderPasses passesWithScene(const char* sceneProgram, GLint width, GLint height) {
        std::array<const char*, kPassCount> programs = shaders::fragmentProgramsInPassOrder();
        programs[kScenePass] = sceneProgram;
        return createRenderPasses(programs, vertexStage(), width, height);
    }

    Cost scenePass(float t) const {
        return measure([&] { renderPass(inputs, kScenePass, [t] { return t; }); });
    }
    Cost wholeFrame(float t) const {
        return measure([&] { renderFrame(inputs, [t] { return t; }); });
    }
};

struct Size {
    GLint width = 0;
    GLint height = 0;
};

bool parseSize(const char* text, Size& size) {
    return std::sscanf(text, "%dx%d", &size.width, &size.height) == 2 && size.width > 0 && size.height > 0;
}

// Comma-separated script times, each a number.
bool parseTimes(const char* text, std::vector<float>& times) {
    times.clear();
    std::string rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        char* end = nullptr;
        const float t = std::strtof(item.c_str(), &end);
        if (item.empty() || *end != '\0' || !std::isfinite(t)) return false;
        times.push_back(t);
        if (comma == std::string::npos) break;
        rest = rest.substr(comma + 1);
        if (rest.empty()) return false;
    }
    return !times.empty();
}

struct Options {
    int rounds = 5;
    Size size{640, 360};
    Size scriptSize{640, 360};
    std::vector<float> times{std::begin(kSceneTimes), std::end(kSceneTimes)};
    bool start = true;
    bool dear = true;
    bool script = true;
    std::vector<std::string> variants;  // folders holding a changed copy of the scene program's files
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rounds" && hasValue) {
            options.rounds = std::atoi(argv[++i]);
            if (options.rounds < 1) return false;
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], options.size)) return false;
        } else if (arg == "--script-size" && hasValue) {
            if (!parseSize(argv[++i], options.scriptSize)) return false;
        } else if (arg == "--times" && hasValue) {
            if (!parseTimes(argv[++i], options.times)) return false;
        } else if (arg == "--skip-start") {
            options.start = false;
        } else if (arg == "--skip-dear") {
            options.dear = false;
        } else if (arg == "--skip-script") {
            options.script = false;
        } else if (arg == "--variant" && hasValue) {
            options.variants.push_back(argv[++i]);
        } else {
            return false;
        }
    }
    return true;
}

// Minima of the scene pass of each program at each time, the programs taking turns: the first to go rotates with
// the round and the time. programs[0] is the baseline, programs[1] the shipped one, then the variants.
using Costs = std::vector<std::vector<Cost>>;  // [program][time]

Costs sceneSideBySide(const std::vector<const Frame*>& programs, const std::vector<float>& times, int rounds) {
    const std::size_t count = programs.size();
    Costs result(count, std::vector<Cost>(times.size()));
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t p = (k + static_cast<std::size_t>(round) + i) % count;
                result[p][i].keepLower(programs[p]->scenePass(times[i]));
            }
        }
    }
    return result;
}

double geometricMean(const std::vector<double>& values) {
    double logSum = 0.0;
    for (double v : values) logSum += std::log(v);
    return std::exp(logSum / static_cast<double>(values.size()));
}

void printSideBySide(const Costs& costs, const std::vector<float>& times) {
    std::printf("%9s | %10s %10s | %10s %10s | %6s %6s\n", "time s", "base wall", "base cpu", "ship wall", "ship cpu",
                "wall", "cpu");
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
    Cost baseTotal{0.0, 0.0};
    Cost shipTotal{0.0, 0.0};
    for (std::size_t i = 0; i < times.size(); ++i) {
        const Cost& b = costs[0][i];
        const Cost& s = costs[1][i];
        wallRatios.push_back(s.wallMs / b.wallMs);
        cpuRatios.push_back(s.cpuMs / b.cpuMs);
        baseTotal = {baseTotal.wallMs + b.wallMs, baseTotal.cpuMs + b.cpuMs};
        shipTotal = {shipTotal.wallMs + s.wallMs, shipTotal.cpuMs + s.cpuMs};
        std::printf("%9.2f | %10.1f %10.1f | %10.1f %10.1f | %6.3f %6.3f\n", static_cast<double>(times[i]), b.wallMs,
                    b.cpuMs, s.wallMs, s.cpuMs, wallRatios.back(), cpuRatios.back());
    }
    std::printf("%9s | %10.1f %10.1f | %10.1f %10.1f | %6.3f %6.3f   (ratio of the sums)\n", "sum", baseTotal.wallMs,
                baseTotal.cpuMs, shipTotal.wallMs, shipTotal.cpuMs, shipTotal.wallMs / baseTotal.wallMs,
                shipTotal.cpuMs / baseTotal.cpuMs);
    std::printf("%9s | %45s | %6.3f %6.3f   (geometric mean of the ratios)\n", "geomean", "", geometricMean(wallRatios),
                geometricMean(cpuRatios));
}

// Process CPU ratios to the baseline of the shipped program and of each variant, by time and over the sums.
void printVariants(const Costs& costs, const std::vector<float>& times, const std::vector<std::string>& variants) {
    if (variants.empty()) return;
    std::printf("cpu / baseline cpu: shipped");
    for (std::size_t v = 0; v < variants.size(); ++v) std::printf(", %zu = %s", v + 1, variants[v].c_str());
    std::printf("\n%9s | %8s", "time s", "shipped");
    for (std::size_t v = 0; v < variants.size(); ++v) std::printf(" %8zu", v + 1);
    std::printf("\n");
    std::vector<double> sums(costs.size(), 0.0);
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::printf("%9.2f |", static_cast<double>(times[i]));
        for (std::size_t p = 1; p < costs.size(); ++p) std::printf(" %8.3f", costs[p][i].cpuMs / costs[0][i].cpuMs);
        std::printf("\n");
        for (std::size_t p = 0; p < costs.size(); ++p) sums[p] += costs[p][i].cpuMs;
    }
    std::printf("%9s |", "sum");
    for (std::size_t p = 1; p < costs.size(); ++p) std::printf(" %8.4f", sums[p] / sums[0]);
    std::printf("   (ratio of the sums)\n");
}

// A variant's scene program: its four files in the order the build joins them; "" where one cannot be read.
std::string variantProgram(const std::string& folder) {
    std::string text;
    for (const char* name : {"scene_interface.glsl", "scene_toolkit.glsl", "scene_map.glsl", "scene_shading.glsl"}) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        if (!in) return "";
        text += content.str();
    }
    return text;
}

// The programs of one table at one size: the baseline, the shipped one, then the variants, each warmed up.
struct Programs {
    std::vector<std::unique_ptr<Frame>> frames;

    Programs(const std::vector<std::string>& variantTexts, const Texture2D& strip, Size size) {
        frames.push_back(std::make_unique<Frame>(shaders::kBaselineSceneProgram, strip, size.width, size.height));
        frames.push_back(std::make_unique<Frame>(shaders::kSceneProgram, strip, size.width, size.height));
        for (const std::string& text : variantTexts) {
            frames.push_back(std::make_unique<Frame>(text.c_str(), strip, size.width, size.height));
        }
        for (const auto& frame : frames) warmUpPasses(frame->inputs);
    }

    std::vector<const Frame*> all() const {
        std::vector<const Frame*> result;
        for (const auto& frame : frames) result.push_back(frame.get());
        return result;
    }
};

void printTable(const Programs& programs, const std::vector<float>& times, int rounds,
                const std::vector<std::string>& variants) {
    const Costs costs = sceneSideBySide(programs.all(), times, rounds);
    printSideBySide(costs, times);
    printVariants(costs, times, variants);
}

// The demo's start-up from its passes on: build, warm up, then the first frame and later frames at one time; and,
// for comparison, a second set of passes whose first frame comes without the warm-up.
void reportFirstFrame(const Texture2D& strip, Size size, int rounds) {
    constexpr float kTime = 60.0f;
    std::printf("\nfirst frame after start-up at %dx%d, t = %.0f s (the GL's shader cache off)\n", size.width,
                size.height, static_cast<double>(kTime));

    std::unique_ptr<Frame> warmed;
    const Cost build = measure([&] { warmed = std::make_unique<Frame>(shaders::kSceneProgram, strip, size.width, size.height); });
    const Cost warmUp = measure([&] { warmUpPasses(warmed->inputs); });
    const Cost first = warmed->wholeFrame(kTime);
    Cost steady;
    for (int round = 0; round < rounds; ++round) steady.keepLower(warmed->wholeFrame(kTime));

    std::unique_ptr<Frame> cold;
    measure([&] { cold = std::make_unique<Frame>(shaders::kSceneProgram, strip, size.width, size.height); });
    const Cost coldFirst = cold->wholeFrame(kTime);

    std::printf("  compile and link the four passes   wall %8.1f ms  cpu %8.1f ms\n", build.wallMs, build.cpuMs);
    std::printf("  warm-up (1 x 1, four passes)       wall %8.1f ms  cpu %8.1f ms\n", warmUp.wallMs, warmUp.cpuMs);
    std::printf("  first frame after the warm-up      wall %8.1f ms  cpu %8.1f ms\n", first.wallMs, first.cpuMs);
    std::printf("  steady frame (min of %d)            wall %8.1f ms  cpu %8.1f ms\n", rounds, steady.wallMs,
                steady.cpuMs);
    std::printf("  first / steady                     wall %8.3f     cpu %8.3f\n", first.wallMs / steady.wallMs,
                first.cpuMs / steady.cpuMs);
    std::printf("  without the warm-up: first frame   wall %8.1f ms  cpu %8.1f ms  (%.2f x steady wall)\n",
                coldFirst.wallMs, coldFirst.cpuMs, coldFirst.wallMs / steady.wallMs);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--rounds N] [--size WxH] [--script-size WxH] [--times T,T,...] [--skip-start] "
                     "[--skip-dear] [--skip-script] [--variant DIR]...\n",
                     argv[0]);
        return 1;
    }
    std::vector<std::string> variantTexts;
    for (const std::string& folder : options.variants) {
        variantTexts.push_back(variantProgram(folder));
        if (variantTexts.back().empty()) {
            std::fprintf(stderr, "scene_bench: %s lacks a readable scene_*.glsl file\n", folder.c_str());
            return 3;
        }
    }
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    std::string error;
    const std::unique_ptr<tools::OffscreenContext> context = tools::createOffscreenContext(error);
    if (!context) {
        std::fprintf(stderr, "scene_bench: %s\n", error.c_str());
        return 2;
    }
    Texture2D strip;
    makeTransparentStrip(strip);

    // First, while no program has been drawn yet in this process.
    if (options.start) reportFirstFrame(strip, options.size, options.rounds);

    const Programs programs(variantTexts, strip, options.size);
    std::printf("\nscene pass at %dx%d, min of %d interleaved rounds, ms; ratios shipped / baseline\n",
                options.size.width, options.size.height, options.rounds);
    printTable(programs, options.times, options.rounds, options.variants);

    if (options.dear) {
        std::vector<float> dearTimes;
        for (float t = kDearFrom; t <= kDearTo; t += kDearStep) dearTimes.push_back(t);
        std::printf("\nthe dear span, %.0f s to %.0f s every %.0f s, scene pass at %dx%d, min of %d interleaved rounds, ms\n",
                    static_cast<double>(kDearFrom), static_cast<double>(kDearTo), static_cast<double>(kDearStep),
                    options.size.width, options.size.height, options.rounds);
        printTable(programs, dearTimes, options.rounds, options.variants);
    }

    if (options.script) {
        const Size s = options.scriptSize;
        const Programs scriptPrograms(variantTexts, strip, s);
        std::vector<float> everyTenSeconds;
        for (int t = 0; t <= 290; t += 10) everyTenSeconds.push_back(static_cast<float>(t));
        std::printf("\nwhole script, every 10 s, scene pass at %dx%d, min of %d interleaved rounds, ms\n", s.width,
                    s.height, options.rounds);
        printTable(scriptPrograms, everyTenSeconds, options.rounds, options.variants);
    }
    return 0;
}
