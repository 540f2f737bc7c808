#include "tools/view/view_options.h"

#include <algorithm>

#include "render/strip_loader.h"
#include "data_files.h"
#include "tools/common/command_line.h"

namespace orvanth::view {

namespace {

// Every option, once: its name, what it takes and the checks of its value.
void declareOptions(CLI::App& app, ViewOptions& options) {
    tools::setUpCommandLine(app, "A window that plays the demo with a timeline, for working on it.");
    CLI::Option* at = app.add_option("--at", options.at, "start at demo time T seconds")
                          ->type_name("T")
                          ->transform(tools::secondsIn(0.0, kScriptEnd))
                          ->capture_default_str();
    CLI::Option* paused = app.add_flag("--paused", options.paused, "start paused");
    app.add_option_function<std::string>(
           "--size",
           [&options](const std::string& text) {
               const tools::PictureSize size = tools::pictureSizeOf(text);
               options.width = size.width;
               options.height = size.height;
           },
           "the window's size in pixels")
        ->type_name("WxH")
        ->check(tools::pictureSizeIn(tools::kSides))
        ->default_str(tools::sizeText(kDefaultWidth, kDefaultHeight));
    app.add_option("--scale", options.scale, "render the passes at 1/N of the window's size")
        ->type_name("N")
        ->transform(tools::wholeNumberAmong(kScales))
        ->capture_default_str();
    app.add_option("--shaders", options.shaderDir,
                   "read the shader files from DIR instead of the built-in copies, and rebuild\n"
                   "the programs that use a file when it changes")
        ->type_name("DIR")
        ->check(tools::notEmpty());
    app.add_option("--script", options.script,
                   "read the script from FILE (animation/script.keys) instead of the built-in one,\n"
                   "show each save at once, and let the track panel (Tab) edit it")
        ->type_name("FILE")
        ->check(tools::notEmpty());
    app.add_flag("--panel", options.panel, "show the track panel from the start (Tab shows and hides it)");
    app.add_option("--strip", options.strip, "the greetings strip")
        ->type_name("FILE")
        ->check(tools::notEmpty())
        ->capture_default_str();
    app.add_option("--soundtrack", options.soundtrack, "the soundtrack")
        ->type_name("FILE")
        ->check(tools::notEmpty())
        ->capture_default_str();
    app.add_option("--measure", options.measureFrames,
                   "measure instead of playing: after the warm-up draw N frames at " + at->get_name() +
                       " T,\nprint one JSON line (the render size, the scale, the frames per second) and end")
        ->type_name("N")
        ->transform(tools::wholeNumberIn(kMeasureFrameRange))
        ->excludes(paused);
    app.footer("Keys:\n"
               "  Space               pause / play\n"
               "  Left / Right        back / on 1 s (with Shift: 10 s)\n"
               "  Page Up / Page Down previous / next camera cut\n"
               "  Home                back to 0\n"
               "  + / -               render finer / coarser (scale 1/N)\n"
               "  S                   save the frame at full window size as a PNG here\n"
               "  Tab                 show / hide the track panel (a click on its curves seeks,\n"
               "                      the wheel zooms, with Shift scrolls; a key is dragged)\n"
               "  , / .               with the panel: choose the previous / next key\n"
               "  arrows              with a key chosen: move it a frame in time / 0.1 in value\n"
               "                      (with Shift: 1 ms / 0.01)\n"
               "  Insert / Delete     add a key at the playhead / remove the chosen key\n"
               "  Ctrl+Z / Ctrl+Y     undo / redo an edit\n"
               "  Ctrl+S              write the keys into the script file (--script)\n"
               "  Escape              quit\n" +
               tools::exitStatusText({kExitDone, kExitNoGl, kExitBadInput, kExitStopped, tools::kExitFault}));
}

// The options, declared on a CLI::App, with their defaults in the record they fill.
struct CommandLine {
    // The app's options refer to this record, so it must stay in place while the app parses.
    ViewOptions options;
    CLI::App app{"", "orvanth-view"};
    CommandLine() {
        // Set before the declarations, since capture_default_str takes the value at the moment it
        // is called; later, the help would show these defaults as empty.
        options.strip = kShoutOutStripFile;
        options.soundtrack = kSoundtrackFile;
        declareOptions(app, options);
    }
};

}  // namespace

std::string helpText() { return CommandLine().app.help(); }

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args) {
    CommandLine line;
    ParsedCommandLine parsed;
    const tools::CommandLineRead read = tools::readCommandLine(line.app, args);
    parsed.help = read.help;
    parsed.error = read.error;
    if (!read.help && read.error.empty()) {
        parsed.options = line.options;
        parsed.options->stripNamed = line.app.get_option("--strip")->count() > 0;
        parsed.options->soundtrackNamed = line.app.get_option("--soundtrack")->count() > 0;
    }
    return parsed;
}

// Halving 1 gives 0, which is raised to 1; doubling 8 gives 16, which is held at 8.
int finerScale(int scale) { return std::max(kFinestScale, scale / 2); }
int coarserScale(int scale) { return std::min(kCoarsestScale, scale * 2); }

RenderSize renderSize(int windowWidth, int windowHeight, int scale) {
    RenderSize size;
    // Needs a scale of at least 1, as it divides by it. A 3840x2160 window at scale 1 is over the
    // budget; divisor 2 gives 1920x1080, exactly the budget, so it is returned as capped. The loop
    // ends because the sides shrink towards 1x1.
    for (int divisor = scale;; ++divisor) {
        size = {std::max(1, windowWidth / divisor), std::max(1, windowHeight / divisor), divisor, divisor != scale};
        // Widened before multiplying, so that the product of two large sides does not overflow
        // int.
        if (static_cast<long long>(size.width) * size.height <= kRenderPixelBudget) return size;
    }
}

}  // namespace orvanth::view
