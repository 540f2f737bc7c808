#pragma once
// The command line of orvanth-view, read into a plain record without touching the GL or the disk. The options are
// declared once, with CLI11: their checks, messages and the help come from those declarations and the limits here.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/option_values.h"
#include "tools/common/tool_report.h"

namespace orvanth::view {

using tools::kDefaultHeight;
using tools::kDefaultWidth;
using tools::kScriptEnd;
// The render scales: the passes at 1/N of the window's size.
inline constexpr std::array kScales{1, 2, 4, 8};
inline constexpr int kFinestScale = kScales.front();
inline constexpr int kCoarsestScale = kScales.back();
// Frames a measurement may draw.
inline constexpr tools::WholeRange kMeasureFrameRange{1, 10000};

// How the viewer ends: the tools' one table; the help lists them. A measurement ended (Escape, the window closed)
// before its frames ends with kExitStopped.
using tools::kExitBadInput;
using tools::kExitDone;
using tools::kExitNoGl;
using tools::kExitStopped;

struct ViewOptions {
    int width = kDefaultWidth;  // the window's size
    int height = kDefaultHeight;
    double at = 0.0;  // where the timeline starts
    int scale = 1;    // the passes render at 1/scale of the window's size: 1, 2, 4 or 8
    bool paused = false;
    std::string shaderDir;  // empty: the embedded texts
    std::string script;     // empty: the built-in script, read-only
    bool panel = false;     // the track panel shown from the start
    std::string strip;
    bool stripNamed = false;  // given on the command line, rather than the default
    std::string soundtrack;
    bool soundtrackNamed = false;
    int measureFrames = 0;  // --measure N: draw N frames at `at` after the warm-up, print the figures, end
};

struct ParsedCommandLine {
    std::optional<ViewOptions> options;  // set when the command line is good
    bool help = false;
    std::string error;  // one line, when neither is set
};

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args);

// What --help prints: every option with the values it takes, the keys, the exit statuses.
std::string helpText();

// The next render scale in a direction: finer halves it (down to 1), coarser doubles it (up to 8).
int finerScale(int scale);
int coarserScale(int scale);

// The most pixels the passes are drawn at: past this a frame takes the GL long and its targets take much memory,
// so a larger window is drawn coarser than its scale asks.
inline constexpr long long kRenderPixelBudget = 1920LL * 1080LL;

// The passes' size for a window at a scale: each side divided by the scale, at least one pixel; when that is
// past kRenderPixelBudget, divided by the smallest larger number that keeps within it (`capped`).
struct RenderSize {
    int width = 0;
    int height = 0;
    int divisor = 1;  // each side of the window over this
    bool capped = false;
};
RenderSize renderSize(int windowWidth, int windowHeight, int scale);

}  // namespace orvanth::view
