#include "tools/capture/video_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "tools/capture/interruption.h"

namespace orvanth::capture {

namespace {

std::vector<std::string> audioEncoder() { return {"-c:a", "aac", "-b:a", "192k", "-ar", "48000"}; }

void appendAudio(std::vector<std::string>& args, const std::string& filter) {
    const std::vector<std::string> encoder = audioEncoder();
    args.insert(args.end(), encoder.begin(), encoder.end());
    args.insert(args.end(), {"-af", filter});
}

std::vector<std::string> soundInput(const VideoSettings& settings) {
    return {"-ss", shortestDecimal(settings.from), "-t", shortestDecimal(settings.span), "-i",
            "file:" + *settings.soundtrack};
}

// The container is named with -f because the temporary's name ends in .partial- and six random
// characters, from which ffmpeg could not tell the format. The output name goes last, as ffmpeg
// applies options to the file name that follows them.
void appendOutput(std::vector<std::string>& args, const VideoSettings& settings, const std::string& outputPath) {
    if (settings.container == Container::Mp4) {
        args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
    } else {
        args.insert(args.end(), {"-f", "matroska"});
    }
    args.push_back("file:" + outputPath);
}

// "" when ffmpeg succeeded: status 0 and nothing reported; else why not, on one line.
std::string ffmpegFailure(int status, const std::string& errors) {
    // npos + 1 is 0, so text that is empty or all line ends gives "", and in the next step text
    // without a line break is kept whole. "a\nb\n" becomes "a\nb", then "b".
    std::string last = errors.substr(0, errors.find_last_not_of("\r\n") + 1);
    last = last.substr(last.find_last_of('\n') + 1);
    if (status == 0 && last.empty()) return "";
    std::string failure = "ffmpeg failed";
    if (status != 0) failure += " (status " + std::to_string(status) + ")";
    return last.empty() ? failure : failure + ": " + last;
}

// How long an interrupted run waits for ffmpeg: to take the rest of a frame, and to finish the file.
constexpr std::chrono::seconds kFfmpegGrace{5};

int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// Ends ffmpeg's input and waits for it; "" when it succeeded, else why not. After an interruption ffmpeg has
// kFfmpegGrace to finish, and is ended when it takes longer.
std::string waitForFfmpeg(VideoPipe& video) {
    // This end of file tells ffmpeg that no more frames come; without it ffmpeg would go on
    // waiting for them.
    tools::closeDescriptor(video.ffmpeg.input);
    std::optional<int> waited;
    if (interruptingSignal() != 0) {
        waited = tools::waitForChildStatus(video.ffmpeg, kFfmpegGrace);
        if (!waited) {
            // The negative pid names the whole process group, which exists because startVideo
            // asked for ownProcessGroup. The second wait then collects the killed child.
            kill(-video.ffmpeg.pid, SIGKILL);
            waited = tools::waitForChildStatus(video.ffmpeg, kFfmpegGrace);
        }
    }
    // The reader stops when ffmpeg's end of the pipe closes. It must be joined before our end is
    // closed under it and before video.errors is read below.
    if (video.errorReader.joinable()) video.errorReader.join();
    int status = 0;
    if (waited) {
        tools::closeDescriptor(video.ffmpeg.error);
        status = exitStatusOf(*waited);
    } else {
        status = tools::waitForChild(video.ffmpeg);
    }
    endsWithUs(0);
    return ffmpegFailure(status, video.errors);
}

// x264's output depends on its thread count, which by default follows the machine's cores.
constexpr int kEncoderThreads = 16;

}  // namespace

std::vector<std::string> encoderArguments() {
    return {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-threads",
            std::to_string(kEncoderThreads)};
}

std::string encoderSettingsText() {
    std::string text;
    for (const std::string& argument : encoderArguments()) text += (text.empty() ? "" : " ") + argument;
    return text;
}

std::string runFfmpegWith(const std::vector<std::string>& args, const std::string& input) {
    tools::ChildSettings settings;
    settings.pipeInput = true;
    settings.pipeError = true;
    tools::RunningChild child;
    int errorNumber = 0;
    if (!tools::startChild(args, settings, child, errorNumber)) {
        return std::string("cannot start ffmpeg: ") + std::strerror(errorNumber);
    }
    std::thread feeder([&] {
        tools::writeAll(child.input, input.data(), input.size());  // fails only when ffmpeg has stopped
        tools::closeDescriptor(child.input);
    });
    const std::string errors = tools::readAll(child.error);
    feeder.join();
    return ffmpegFailure(tools::waitForChild(child), errors);
}

namespace {

// Runs ffmpeg on files alone; "" when it succeeded, else why not.
std::string runFfmpeg(const std::vector<std::string>& args) { return runFfmpegWith(args, ""); }

}  // namespace

std::vector<std::string> ffmpegArguments(const VideoSettings& settings, const std::string& outputPath) {
    const std::string size = std::to_string(settings.width) + "x" + std::to_string(settings.height);
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size,
                                  "-framerate", std::to_string(settings.fps), "-i", "pipe:0"};
    if (settings.soundtrack) {
        const std::vector<std::string> sound = soundInput(settings);
        args.insert(args.end(), sound.begin(), sound.end());
        args.insert(args.end(), {"-map", "0:v", "-map", "1:a"});
    }
    args.insert(args.end(), {"-vf", "vflip"});
    const std::vector<std::string> encoder = encoderArguments();
    args.insert(args.end(), encoder.begin(), encoder.end());
    if (settings.soundtrack) appendAudio(args, "apad=whole_dur=" + shortestDecimal(settings.span));
    appendOutput(args, settings, outputPath);
    return args;
}

std::vector<std::string> ffmpegCutArguments(const VideoSettings& settings, const std::string& inputPath,
                                            double seconds, const std::string& outputPath) {
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i",
                                  "file:" + inputPath, "-map", "0", "-c:v", "copy"};
    appendAudio(args, "atrim=duration=" + shortestDecimal(seconds));
    appendOutput(args, settings, outputPath);
    return args;
}

std::vector<std::string> ffmpegJoinArguments(const VideoSettings& settings, const std::string& outputPath,
                                             const std::optional<std::string>& encodedSound) {
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  "-f", "concat", "-safe", "0", "-protocol_whitelist", "file,pipe", "-i", "pipe:0"};
    if (encodedSound) {
        args.insert(args.end(), {"-i", "file:" + *encodedSound, "-map", "0:v", "-map", "1:a", "-c", "copy"});
    } else if (settings.soundtrack) {
        const std::vector<std::string> sound = soundInput(settings);
        args.insert(args.end(), sound.begin(), sound.end());
        args.insert(args.end(), {"-map", "0:v", "-map", "1:a", "-c:v", "copy"});
        appendAudio(args, "apad=whole_dur=" + shortestDecimal(settings.span));
    } else {
        args.insert(args.end(), {"-c:v", "copy"});
    }
    appendOutput(args, settings, outputPath);
    return args;
}

std::vector<std::string> ffmpegSoundArguments(const VideoSettings& settings, const std::string& outputPath) {
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    const std::vector<std::string> sound = soundInput(settings);
    args.insert(args.end(), sound.begin(), sound.end());
    args.insert(args.end(), {"-map", "0:a"});
    appendAudio(args, "apad=whole_dur=" + shortestDecimal(settings.span));
    args.insert(args.end(), {"-f", "mp4", "file:" + outputPath});
    return args;
}

std::string soundSettingsText() {
    std::string text;
    for (const std::string& argument : audioEncoder()) text += (text.empty() ? "" : " ") + argument;
    return text + " -af apad";
}

std::string concatListText(const std::vector<std::string>& files, const std::vector<std::int64_t>& microseconds) {
    std::string text = "ffconcat version 1.0\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Inside single quotes everything is as it stands; a quote closes them, is given escaped, and opens them.
        std::string quoted = "'file:";
        for (const char c : files[i]) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        char duration[48];
        std::snprintf(duration, sizeof duration, "%lld.%06lld", static_cast<long long>(microseconds[i] / 1000000),
                      static_cast<long long>(microseconds[i] % 1000000));
        text += "file " + quoted + "'\nduration " + duration + "\n";
    }
    return text;
}

VideoStart startVideo(const VideoSettings& settings, VideoPipe& video, std::string& error) {
    video.settings = settings;
    video.out = settings.out;
    if (!tools::createTemporaryBeside(settings.out, video.temporary, error)) return VideoStart::Failed;
    tools::closeDescriptor(video.temporary.fd);  // ffmpeg writes it by name; the temporary's lock stays held
    tools::ChildSettings child;
    child.pipeInput = true;
    child.pipeError = true;
    child.ownProcessGroup = true;  // a Ctrl-C reaches the capture only, which then ends the video in order
    int errorNumber = 0;
    if (!tools::startChild(ffmpegArguments(settings, video.temporary.path), child, video.ffmpeg, errorNumber)) {
        tools::discardTemporary(video.temporary);
        if (errorNumber == ENOENT) return VideoStart::FfmpegMissing;
        error = std::string("cannot start ffmpeg: ") + std::strerror(errorNumber);
        return VideoStart::Failed;
    }
    endsWithUs(video.ffmpeg.pid);
    // Frames go in without blocking, so that an interruption is seen even while ffmpeg takes nothing.
    fcntl(video.ffmpeg.input, F_SETFL, fcntl(video.ffmpeg.input, F_GETFL) | O_NONBLOCK);
    video.errorReader = std::thread([&video] { video.errors = tools::readAll(video.ffmpeg.error); });
    return VideoStart::Started;
}

bool sendFrame(VideoPipe& video, const PixelsRGBA8& frame) {
    const auto* bytes = frame.rgba.data();
    std::size_t left = frame.rgba.size();
    auto lastProgress = std::chrono::steady_clock::now();
    while (left > 0) {
        // A pipe takes a large frame in many parts. startChild ignores SIGPIPE, so a dead ffmpeg
        // shows here as EPIPE instead of ending us.
        const ssize_t n = write(video.ffmpeg.input, bytes, left);
        if (n > 0) {
            bytes += n;
            left -= static_cast<std::size_t>(n);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        // ffmpeg is busy: a frame takes as long as it takes, unless the run was asked to stop and ffmpeg has
        // taken nothing for a while.
        if (interruptingSignal() != 0 && std::chrono::steady_clock::now() - lastProgress > kFfmpegGrace) return false;
        pollfd ready{video.ffmpeg.input, POLLOUT, 0};
        // The 100 ms limit lets the loop look for an interruption even when the pipe stays full.
        // The result is not needed, as the next write tells.
        poll(&ready, 1, 100);
    }
    return true;
}

bool finishVideo(VideoPipe& video, std::string& error, std::optional<double> cutAt) {
    const auto failed = [&](const std::string& why) {
        error = why + "; " + video.out + " was not written";
        tools::discardTemporary(video.temporary);
        return false;
    };
    if (const std::string why = waitForFfmpeg(video); !why.empty()) return failed(why);
    // Sound was encoded for the whole span: with a span of 10 s and frames for 4 s, 6 s of it
    // would outlast the picture, so a second pass cuts it. Without a soundtrack there is nothing
    // to cut.
    if (!cutAt || !video.settings.soundtrack) return tools::commitTemporary(video.temporary, video.out, error);

    tools::TemporaryFile cut;
    if (!tools::createTemporaryBeside(video.out, cut, error)) {
        tools::discardTemporary(video.temporary);
        return false;
    }
    tools::closeDescriptor(cut.fd);
    const std::string why = runFfmpeg(ffmpegCutArguments(video.settings, video.temporary.path, *cutAt, cut.path));
    tools::discardTemporary(video.temporary);
    if (!why.empty()) {
        tools::discardTemporary(cut);
        return failed(why);
    }
    return tools::commitTemporary(cut, video.out, error);
}

// Must run before startVideo for the same `out`, whose temporary matches too and would be removed.
void discardLeftoverVideos(const std::string& out) {
    const std::filesystem::path path(out);
    const std::string name = path.filename().string();
    tools::discardLeftoverTemporaries(path.parent_path().string(),
                                      [&](const std::string& file) { return file == name; });
}

std::string finishVideoUncommitted(VideoPipe& video) { return waitForFfmpeg(video); }

std::string abandonVideo(VideoPipe& video) {
    std::string why = waitForFfmpeg(video);
    tools::discardTemporary(video.temporary);
    return why;
}

}  // namespace orvanth::capture
