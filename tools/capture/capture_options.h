#pragma once
// The command line of orvanth-capture, read into a plain record. Reading it touches neither the GL nor the disk,
// so every rule here can be checked without either. The options are declared once, with CLI11: their checks,
// messages and the help come from those declarations and the limits named here.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data_files.h"
#include "tools/capture/frame_schedule.h"
#include "tools/common/option_values.h"
#include "tools/common/tool_report.h"

namespace orvanth::capture {

using tools::kDefaultHeight;
using tools::kDefaultWidth;
using tools::kScriptEnd;
using tools::kSides;
using tools::shortestDecimal;
using tools::WholeRange;
// The limits of the options; the checks, their messages and the help read them from here.
inline constexpr int kDefaultFps = 60;
inline constexpr WholeRange kFpsRange{1, 240};
inline constexpr WholeRange kBenchFrameRange{1, 100000};
inline constexpr WholeRange kFrameCountRange{1, 10'000'000};  // frames one span may make
inline constexpr WholeRange kShardCountRange{1, 100000};
inline constexpr WholeRange kSegmentFrameRange{1, 100000};
inline constexpr int kDefaultSegmentSeconds = 2;  // a segment's length unless --segment-frames says otherwise
// Times go up to here: far beyond the script, and where a float no longer holds the time to a frame.
inline constexpr WholeRange kTimeRange{0, 1'000'000};

// How a run ends: the tools' one table. An interrupted run ends with kExitSignalBase + the signal's number, as a
// shell reports it: 130 for Ctrl-C.
using tools::kExitBadInput;
using tools::kExitDone;
using tools::kExitNoGl;
using tools::kExitSignalBase;
using tools::kExitWriteFailed;

enum class Mode {
    Still,     // --at T --out FILE.png
    Sequence,  // --out DIR/: one numbered PNG per frame of the span
    Video,     // --out FILE.mp4 or FILE.mkv, through ffmpeg
    Bench,     // --bench N: timings only, nothing written
    Assemble,  // --assemble DIR/ --out FILE.mp4 or FILE.mkv: a finished sequence into a video, no GL
};

enum class Container { Mp4, Matroska };

struct CaptureOptions {
    Mode mode = Mode::Still;
    double at = 0.0;         // Still, and Bench when given --at
    bool benchAtOneTime = false;
    FrameSchedule schedule;  // Sequence, Video, Assemble, and Bench over a span
    std::optional<Shard> shard;  // Sequence: draw only this shard's frames, skipping those already there
    std::string frames;          // Assemble: the folder of the sequence
    // A shard with this: it draws whole segments (every N-th run of segmentFrames frames) and encodes each into this
    // folder; an assembly with it joins the segments there instead of encoding the frames. Empty: neither.
    std::string segments;
    std::int64_t segmentFrames = 0;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::string out;  // the file, or the folder (with its trailing '/')
    Container container = Container::Mp4;
    bool scene = false;  // write the scene pass instead of the final picture
    std::string strip;   // the strip image file
    bool stripNamed = false;
    std::string soundtrack;
    bool soundtrackNamed = false;
    bool quiet = false;
    bool checkOnly = false;  // --check: every check that needs no GL, then stop; nothing is written
    int benchFrames = 0;
    bool benchJson = false;  // --json: the bench's figures as one JSON object instead of the table
};

struct ParsedCommandLine {
    std::optional<CaptureOptions> options;  // set when the command line is good
    bool help = false;                      // --help: print helpText(), status 0
    std::string error;                      // one line, when neither is set
};

// The length in seconds of a soundtrack file, or nothing when it cannot be read.
using SoundtrackLength = std::function<std::optional<double>(const std::string& file)>;

// A span with no --to ends where the demo ends: with the soundtrack, when `soundtrackLength` reads it, otherwise
// at the script's end. Only the given function touches the disk.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& args,
                                   const SoundtrackLength& soundtrackLength = {});

// What --help prints: every option with the values it takes, the modes, the exit statuses.
std::string helpText();

}  // namespace orvanth::capture
