// orvanth-tracks driven from outside: the CSV it prints, its refusals, and the plot it draws.

#include <bit>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "animation/parameter_tracks.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/frozen_script/frozen_tables.h"
#include "tests/support/paths.h"
#include "tools/common/child_process.h"
#include "tools/common/tool_report.h"

namespace orvanth {
namespace {

// One finished run. The status stays -1 when the tool could not start or ended with 128 or more,
// so it can't match an expected 0, 2 or 3.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool from the run folder, its standard output and error piped back.
ToolRun RunTracks(const std::vector<std::string>& args) {
    std::vector<std::string> argv{(test::runDir() / "orvanth-tracks").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::RunResult result = test::runProgram(argv);
    ToolRun run;
    if (result.status >= 0 && result.status < 128) run.status = result.status;
    run.out = result.output;
    run.err = result.error;
    return run;
}

// A separator at the very end adds no empty part, while one in the middle does: "a\nb\n" gives two
// parts, "a,,b" three, and an empty text none. Line counts in these tests therefore don't include
// an extra one for the last newline.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

TEST(TracksTool, PrintsAHeaderNamingEveryComponentInTrackOrder) {
    const ToolRun run = RunTracks({"0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, '\n');
    ASSERT_EQ(lines.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(lines[0].rfind("t,ro.x,ro.y,ro.z,ta.x,ta.y,ta.z,ta.w,orvanth_pos_scale.x,", 0), 0u) << lines[0];
    const std::vector<std::string> columns = Split(lines[0], ',');
    ASSERT_EQ(columns.size(), 52u) << "the time and 51 components";
    // Column 0 is the time, so index 47 is the 47th component.
    EXPECT_EQ(columns[47], "intro_shoutOut.y");
    EXPECT_EQ(columns.back(), "shoutOut_fade.x");
}

TEST(TracksTool, PrintsValuesThatReadBackAsTheSameFloats) {
    // Beside plain times, the list has a negative one that must not be taken for an option, one
    // with an exponent, and a small one with many digits.
    const std::vector<std::string> times = {"0", "9", "46.001", "99.5", "216.001", "-5", "1e3", "0.000016666667"};
    const ToolRun run = RunTracks(times);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, '\n');
    ASSERT_EQ(lines.size(), times.size() + 1);
    for (std::size_t r = 0; r < times.size(); ++r) {
        SCOPED_TRACE("time " + times[r]);
        const std::vector<std::string> fields = Split(lines[r + 1], ',');
        ASSERT_EQ(fields.size(), 52u);
        // The same text is parsed to a float here, and the comparisons below are exact. The tool
        // must print enough digits for that; nine significant ones are enough for any float.
        const float t = std::strtof(times[r].c_str(), nullptr);
        EXPECT_EQ(std::strtof(fields[0].c_str(), nullptr), t);
        // Runs on across the tracks without a reset: the row holds the components of all tracks
        // end to end, in the order of kParameterTracks.
        std::size_t column = 1;
        for (const ParameterTrack& track : kParameterTracks) {
            const TrackValue value = EvaluateTrack(track, t);
            for (int k = 0; k < track.componentCount; ++k, ++column) {
                EXPECT_EQ(std::strtof(fields[column].c_str(), nullptr), value.values[k]) << track.name << " " << k;
            }
        }
    }
}

// The frozen tables as the tool's track table: what the demo was keyed with before its script became a text.
TrackTable FrozenTracks() {
    const auto tables = frozen::tables();
    TrackTable tracks = kParameterTracks;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        tracks[i].keys = tables[i].data();
        tracks[i].keyCount = static_cast<int>(tables[i].size()) / (tracks[i].componentCount + 1);
    }
    return tracks;
}

// Each printed row against `tracks` evaluated at its time, bit for bit.
void ExpectRowsOf(const TrackTable& tracks, const ToolRun& run, const std::vector<float>& times) {
    const std::vector<std::string> lines = Split(run.out, '\n');
    ASSERT_EQ(lines.size(), times.size() + 1);
    for (std::size_t r = 0; r < times.size(); ++r) {
        const std::vector<std::string> fields = Split(lines[r + 1], ',');
        ASSERT_EQ(fields.size(), 52u);
        std::size_t column = 1;
        for (const ParameterTrack& track : tracks) {
            const TrackValue value = EvaluateTrack(track, times[r]);
            for (int k = 0; k < track.componentCount; ++k, ++column) {
                const float printed = std::strtof(fields[column].c_str(), nullptr);
                ASSERT_EQ(std::bit_cast<std::uint32_t>(printed), std::bit_cast<std::uint32_t>(value.values[k]))
                    << track.name << " " << k << " at " << fields[0];
            }
        }
    }
}

// Every 1/7 s over the script and at every key time of the frozen tables, with the script built in and with the
// script file read: the frozen tables' values, to the bit.
TEST(TracksTool, PrintsTheFrozenTablesValuesAtManyTimes) {
    const TrackTable frozen = FrozenTracks();
    std::vector<float> times;
    for (int i = 0; i <= 290 * 7; ++i) times.push_back(static_cast<float>(i) / 7.0f);
    for (const ParameterTrack& track : frozen) {
        for (int row = 0; row < track.keyCount; ++row) times.push_back(track.keys[row * (track.componentCount + 1)]);
    }
    std::vector<std::string> args;
    for (const float t : times) {
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(t));
        args.push_back(text);
    }
    const ToolRun builtIn = RunTracks(args);
    ASSERT_EQ(builtIn.status, 0) << builtIn.err;
    ExpectRowsOf(frozen, builtIn, times);
    args.insert(args.begin(), {"--script", (test::sourceDir() / "animation/script.keys").string()});
    const ToolRun read = RunTracks(args);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, builtIn.out);
}

// A copy of the script with one row changed: the tool shows the change and only it.
TEST(TracksTool, ReadsAnEditedScriptGivenWithScript) {
    const std::filesystem::path dir = test::scratchFolder();
    std::string text = test::readFile(test::sourceDir() / "animation/script.keys");
    const std::string row = "\n  16                0  -1.35         38\n";
    ASSERT_NE(text.find(row), std::string::npos);
    text.replace(text.find(row), row.size(), "\n  16                0  -1.35         40.5\n");
    const std::filesystem::path edited = dir / "edited.keys";
    std::ofstream(edited, std::ios::binary) << text;

    const ToolRun run = RunTracks({"--script", edited.string(), "8", "12", "16", "20"});
    ASSERT_EQ(run.status, 0) << run.err;
    TrackTable expected = kParameterTracks;
    std::vector<float> ro(kParameterTracks[0].keys, kParameterTracks[0].keys + kParameterTracks[0].keyCount * 4);
    for (std::size_t i = 0; i + 3 < ro.size(); i += 4) {
        if (ro[i] == 16.0f) ro[i + 3] = 40.5f;
    }
    expected[0].keys = ro.data();
    ExpectRowsOf(expected, run, {8.0f, 12.0f, 16.0f, 20.0f});
    EXPECT_EQ(Split(Split(run.out, '\n')[3], ',')[3], "40.5");
}

// A broken script: the reader's one line, naming the file and the line, status 2, nothing printed.
TEST(TracksTool, RefusesABrokenScriptWithOneLineAndStatus2) {
    const std::filesystem::path dir = test::scratchFolder();
    std::string text = test::readFile(test::sourceDir() / "animation/script.keys");
    const std::string row = "\n  16                0  -1.35         38\n";
    const std::size_t at = text.find(row);
    ASSERT_NE(at, std::string::npos);
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 2;
    text.replace(at, row.size(), "\n  16                0  -1.35\n");
    const std::filesystem::path broken = dir / "broken.keys";
    std::ofstream(broken, std::ios::binary) << text;

    for (const std::vector<std::string>& args : {std::vector<std::string>{"--script", broken.string(), "3"},
                                                 {"--script", broken.string(), "--plot", (dir / "p.png").string()},
                                                 {"--script", (dir / "none.keys").string(), "3"}}) {
        const ToolRun run = RunTracks(args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(Split(run.err, '\n').size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "p.png"));
        if (args[1] == broken.string()) {
            EXPECT_EQ(run.err, "orvanth-tracks: " + broken.string() + ":" + std::to_string(line) +
                                   ": a row of 'ro' is a time and 3 values, not 2\n");
        } else {
            EXPECT_NE(run.err.find("none.keys: no such file"), std::string::npos) << run.err;
        }
    }
}

TEST(TracksTool, RefusesWhatIsNotATimeWithOneLineAndStatus2) {
    const std::filesystem::path dir = test::scratchFolder();
    for (const std::string bad : {"abc", "", "5s", "nan", "1e60", " 3"}) {
        const ToolRun run = RunTracks({"12", bad});
        EXPECT_EQ(run.status, 2) << "'" << bad << "'";
        EXPECT_EQ(run.out, "") << "'" << bad << "'";
        EXPECT_NE(run.err.find("'" + bad + "' is not a time in seconds"), std::string::npos) << run.err;
        EXPECT_EQ(Split(run.err, '\n').size(), 1u) << run.err;
    }
    // Nothing to do, an unknown option, a missing value, times and a plot at once: one line each, nothing drawn.
    const std::filesystem::path png = dir / "refused.png";
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    for (const Case& c : std::vector<Case>{{{}, "nothing to do: give times T... or --plot FILE.png"},
                                           {{"--frobnicate", "3"}, "not expected: --frobnicate"},
                                           {{"--plot"}, "--plot: 1 required"},
                                           {{"--plot=", "3"}, "--plot: an empty value names nothing"},
                                           {{"3", "--plot", png.string()}, "excludes"}}) {
        const ToolRun run = RunTracks(c.args);
        EXPECT_EQ(run.status, 2) << c.said;
        EXPECT_EQ(run.out, "") << c.said;
        EXPECT_EQ(run.err.rfind("orvanth-tracks: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(Split(run.err, '\n').size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(png)) << c.said;
    }
    // A plot's name must name a format it is drawn in.
    const ToolRun jpeg = RunTracks({"--plot", (dir / "p.jpg").string()});
    EXPECT_EQ(jpeg.status, 2);
    EXPECT_NE(jpeg.err.find("'" + (dir / "p.jpg").string() + "' names no format the plot is drawn in: give "
                            "FILE.png, FILE.svg or FILE.pdf"),
              std::string::npos)
        << jpeg.err;
    EXPECT_EQ(Split(jpeg.err, '\n').size(), 1u) << jpeg.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "p.jpg"));
    // The tools' one number grammar: what the capture tool takes as a time, this one does, as the nearest float.
    const ToolRun tiny = RunTracks({"1e-320"});
    EXPECT_EQ(tiny.status, 0) << tiny.err;
    EXPECT_EQ(Split(tiny.out, '\n').size(), 2u) << tiny.out;
    // A negative infinity would be read as options ("-i", "-n", "-f"); after "--" it is a time.
    const ToolRun infinity = RunTracks({"--", "-inf"});
    EXPECT_EQ(infinity.status, 0) << infinity.err;
    EXPECT_EQ(Split(infinity.out, '\n').size(), 2u) << infinity.out;
}

TEST(TracksTool, HelpNamesTheTimesAndThePlot) {
    const ToolRun run = RunTracks({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string said :
         {std::string("Usage: orvanth-tracks [OPTIONS] [T...]"), std::string("--plot FILE.png"), std::string("-h,--help"),
          tools::exitStatusText({tools::kExitDone, tools::kExitBadInput, tools::kExitWriteFailed, tools::kExitFault})}) {
        EXPECT_NE(run.out.find(said), std::string::npos) << said << " in:\n" << run.out;
    }
}

TEST(TracksTool, PlotsTheScriptAsAPng) {
    const std::filesystem::path dir = test::scratchFolder();
    const std::filesystem::path png = dir / "script.png";
    const ToolRun run = RunTracks({"--plot", png.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = test::readFile(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // The header chunk gives the picture's size, big-endian.
    const auto be32 = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    EXPECT_EQ(be32(16), 1500u);
    EXPECT_EQ(be32(20), 1750u);

    // The file named after an equals sign: the same picture.
    const std::filesystem::path again = dir / "script-again.png";
    const ToolRun equals = RunTracks({"--plot=" + again.string()});
    ASSERT_EQ(equals.status, 0) << equals.err;
    EXPECT_EQ(test::readFile(again), bytes);

    // The other formats, as their names ask.
    for (const auto& [name, signature] : {std::pair{"script.svg", "<?xml"}, std::pair{"script.PDF", "%PDF"}}) {
        const std::filesystem::path file = dir / name;
        const ToolRun other = RunTracks({"--plot", file.string()});
        ASSERT_EQ(other.status, 0) << other.err;
        EXPECT_EQ(test::readFile(file).rfind(signature, 0), 0u) << name;
    }

    const ToolRun unwritable = RunTracks({"--plot", (png.parent_path() / "missing" / "script.png").string()});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("cannot use the output folder"), std::string::npos) << unwritable.err;
}

}  // namespace
}  // namespace orvanth
