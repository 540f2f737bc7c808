#pragma once
// orvanth-capture run from the tests, and what it wrote: the streams of a video (read by ffprobe), the length of
// its sound, the files of a frame folder.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/capture_size.h"
#include "tests/support/program_run.h"

namespace orvanth::test {

std::filesystem::path captureTool();

// Starts the tool with `args`; with the default settings its standard output and error are piped back.
tools::RunningChild startCapture(const std::vector<std::string>& args, const tools::ChildSettings& settings = pipedOutput());
// Runs it to its end, at most `timeout` (see finishProgram).
RunResult runCapture(const std::vector<std::string>& args, const tools::ChildSettings& settings = pipedOutput(),
                     std::chrono::milliseconds timeout = kProgramTimeout);

// Runs a program from the ffmpeg package and returns its standard output; it must end with status 0.
std::string runTool(const std::vector<std::string>& argv);

struct Stream {
    std::string type;
    int width = 0;
    int height = 0;
    int frames = 0;
};

// Every stream of the file, with the video frames counted by decoding them.
std::vector<Stream> streamsOf(const std::filesystem::path& file);

// The audio decoded to 8000 samples a second: its length in seconds, whatever the container keeps.
double audioSeconds(const std::filesystem::path& file);

// The names of the files in a folder, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& dir);

// The files of a frame folder but its manifest, which every sequence writes before its first frame.
std::vector<std::string> framesIn(const std::filesystem::path& dir);

}  // namespace orvanth::test
