#pragma once
// A video through ffmpeg: raw RGBA frames go down a pipe to its standard input, the soundtrack of the same span is
// muxed in, and the file appears under its name only when ffmpeg has finished it.
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "render/readback.h"
#include "tools/capture/capture_options.h"
#include "tools/common/atomic_file.h"
#include "tools/common/child_process.h"

namespace orvanth::capture {

struct VideoSettings {
    std::string out;
    Container container = Container::Mp4;
    int width = 0;
    int height = 0;
    int fps = 1;
    double from = 0.0;  // where the soundtrack is cut, seconds
    double span = 0.0;
    std::optional<std::string> soundtrack;  // none: a video without sound
};

// The video encoder and its settings, the same for every video and every segment of one: x264 at a fixed number of
// threads, since its output depends on the count, so a segment made on any machine is the same file.
std::vector<std::string> encoderArguments();
std::string encoderSettingsText();  // the same, as one line for a segment's record

// ffmpeg's argument vector. Frames arrive bottom row first and are turned upright by ffmpeg; the audio is cut to
// the span, and padded with silence where the soundtrack ends sooner. File names go in with the "file:" prefix,
// so that no name can be taken for another protocol or an option.
std::vector<std::string> ffmpegArguments(const VideoSettings& settings, const std::string& outputPath);

// The argument vector that copies the video of `inputPath` into `outputPath` as it is, with its sound cut to the
// first `seconds`.
std::vector<std::string> ffmpegCutArguments(const VideoSettings& settings, const std::string& inputPath,
                                            double seconds, const std::string& outputPath);

// The argument vector that joins the video files listed on ffmpeg's standard input (its concat demuxer's list,
// concatListText) as they are, without encoding them again, with the soundtrack of the span as a video capture
// cuts and encodes it; or, given `encodedSound` (made by ffmpegSoundArguments for the same span), with that
// copied as it is. Only files can be opened from the list.
std::vector<std::string> ffmpegJoinArguments(const VideoSettings& settings, const std::string& outputPath,
                                             const std::optional<std::string>& encodedSound = std::nullopt);

// The argument vector that encodes the span's sound alone (settings.soundtrack, from, span) into an .m4a file
// exactly as a video capture encodes it, for a join to copy.
std::vector<std::string> ffmpegSoundArguments(const VideoSettings& settings, const std::string& outputPath);
std::string soundSettingsText();  // how the sound is encoded, as one line for its record

// A concat list of `files` in order, each lasting `microseconds`: every path is given as "file:" and quoted in
// the list's own syntax, so no name can be read as another protocol or split into two entries. Paths with a
// line break cannot be listed (the caller refuses them).
std::string concatListText(const std::vector<std::string>& files, const std::vector<std::int64_t>& microseconds);

// Runs ffmpeg with `input` on its standard input; "" when it succeeded, else why not, on one line.
std::string runFfmpegWith(const std::vector<std::string>& args, const std::string& input);

struct VideoPipe {
    VideoSettings settings;
    tools::RunningChild ffmpeg;
    tools::TemporaryFile temporary;
    std::string out;
    // What ffmpeg reports, read while it runs. It reports errors only, and some (a full disk while it finishes
    // the file) with a successful status, so anything here counts as a failure.
    std::thread errorReader;
    std::string errors;
};

enum class VideoStart { Started, FfmpegMissing, Failed };

// What the tool says when ffmpeg is not there.
inline constexpr const char* kFfmpegNeeded = "ffmpeg is needed for a video (sudo apt-get install ffmpeg)";

VideoStart startVideo(const VideoSettings& settings, VideoPipe& video, std::string& error);

// False when ffmpeg has stopped reading (it has failed; finishVideo or abandonVideo tells why), or when the run was
// interrupted and ffmpeg has taken nothing for seconds.
bool sendFrame(VideoPipe& video, const PixelsRGBA8& frame);

// Ends the input, waits for ffmpeg and, when it succeeded, renames the file to its name. A run cut short gives
// the seconds its frames last, and the sound is cut there too.
bool finishVideo(VideoPipe& video, std::string& error, std::optional<double> cutAt = std::nullopt);

// Ends the input and waits for ffmpeg, leaving what it made under its temporary name (video.temporary) for the
// caller to put in place or discard: "" when it succeeded, else why not.
std::string finishVideoUncommitted(VideoPipe& video);

// Ends the input, waits for ffmpeg and removes what it wrote. Why ffmpeg failed, when it did ("" otherwise).
std::string abandonVideo(VideoPipe& video);

// Removes the temporaries that runs killed while making `out` left beside it.
void discardLeftoverVideos(const std::string& out);

}  // namespace orvanth::capture
