// orvanth-tracks: the demo's script at given times, as CSV on standard output, or as a picture.
//   orvanth-tracks T...             one CSV row per time T (seconds), after a header line
//   orvanth-tracks --plot FILE.png  all 21 tracks over the script, drawn by gnuplot (or FILE.svg, FILE.pdf)
//   --script FILE                   a script file read instead of the script built in
// `orvanth-tracks --help` lists the options and exit statuses.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "animation/script_tracks.h"
#include "tools/common/command_line.h"
#include "tools/common/tool_report.h"
#include "tools/tracks/track_csv.h"
#include "tools/tracks/track_plot.h"

namespace {

using namespace orvanth::tools;

struct Given {
    std::vector<std::string> times;
    std::string plot;
    std::string script;
};

// A time as parseTime reads it: the tools' number grammar, in a float's range or an infinity.
CLI::Validator timeInSeconds() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return parseTime(text) ? "" : orvanth::tools::quoted(text) + " is not a time in seconds";
        },
        "");
}

// A plot's file name must name a format gnuplot draws here.
CLI::Validator plotFileName() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "an empty value names nothing";
            return plotNameProblem(text);
        },
        "");
}

void declareOptions(CLI::App& app, Given& given) {
    setUpCommandLine(app, "The demo's script at given times, as CSV, or as a picture.");
    CLI::Option* times =
        app.add_option("T", given.times,
                       "times in seconds: a header line, then one row per time with every track evaluated\n"
                       "at it, each value printed so that it reads back as the same float")
            ->type_name("")
            ->check(timeInSeconds());
    app.add_option("--plot", given.plot,
                   "draw all tracks over the script through gnuplot into FILE, in the format its\nending names: " +
                       plotFileNames())
        ->type_name("FILE.png")
        ->check(plotFileName())
        ->excludes(times);
    app.add_option("--script", given.script,
                   "read the script from FILE (animation/script.keys and its edits) instead of the\n"
                   "script built into the demo")
        ->type_name("FILE")
        ->check(notEmpty());
    app.footer(exitStatusText({kExitDone, kExitBadInput, kExitWriteFailed, kExitFault}));
}

Outcome inspectTracks(const std::vector<std::string_view>& args) {
    CLI::App app("", "orvanth-tracks");
    Given given;
    declareOptions(app, given);
    const CommandLineRead read = readCommandLine(app, args);
    if (read.help) {
        std::fputs(app.help().c_str(), stdout);
        return done();
    }
    if (!read.error.empty()) return refused(read.error);

    // The script's reader says what is wrong as FILE:LINE: what; that line is the tool's.
    std::unique_ptr<const orvanth::ScriptTable> script;
    if (!given.script.empty()) {
        const orvanth::script::ScriptRead scriptRead = orvanth::script::readScriptFile(given.script);
        if (!scriptRead.script) return refused(scriptRead.problem);
        script = orvanth::scriptTable(scriptRead.script->tracks);
    }
    const orvanth::TrackTable& tracks = script ? script->tracks : orvanth::kParameterTracks;

    if (!given.plot.empty()) return writePlot(given.plot, tracks);
    if (given.times.empty()) {
        return refused("nothing to do: give times T... or " + app.get_option("--plot")->get_name() + " FILE.png (" +
                       app.get_help_ptr()->get_name() + " lists the options)");
    }
    std::printf("%s\n", csvHeader(tracks).c_str());
    for (const std::string& time : given.times) std::printf("%s\n", csvRow(*parseTime(time), tracks).c_str());
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return runTool("orvanth-tracks", [&](const ToolVoice&) { return inspectTracks(args); });
}
