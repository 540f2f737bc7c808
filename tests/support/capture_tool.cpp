#include "tests/support/capture_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/support/paths.h"
#include "tools/capture/frame_folder.h"

namespace orvanth::test {

namespace fs = std::filesystem;

fs::path captureTool() { return runDir() / "orvanth-capture"; }

tools::RunningChild startCapture(const std::vector<std::string>& args, const tools::ChildSettings& settings) {
    std::vector<std::string> argv{captureTool().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return startProgram(argv, settings);
}

RunResult runCapture(const std::vector<std::string>& args, const tools::ChildSettings& settings,
                     std::chrono::milliseconds timeout) {
    tools::RunningChild child = startCapture(args, settings);
    return finishProgram(child, timeout);
}

std::string runTool(const std::vector<std::string>& argv) {
    const tools::ChildResult result = tools::runChild(argv, "");
    EXPECT_TRUE(result.started) << argv[0] << ": " << result.startError;
    EXPECT_EQ(result.exitStatus, 0) << argv[0];
    return result.output;
}

std::vector<Stream> streamsOf(const fs::path& file) {
    const std::string text = runTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                      "stream=codec_type,width,height,nb_read_frames", "-of", "csv=p=0:nk=0",
                                      file.string()});
    std::vector<Stream> streams;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Stream stream;
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ',');) {
            const std::size_t equals = field.find('=');
            const std::string key = field.substr(0, equals);
            const std::string value = field.substr(equals + 1);
            if (key == "codec_type") stream.type = value;
            if (key == "width") stream.width = std::atoi(value.c_str());
            if (key == "height") stream.height = std::atoi(value.c_str());
            if (key == "nb_read_frames") stream.frames = std::atoi(value.c_str());
        }
        streams.push_back(stream);
    }
    return streams;
}

double audioSeconds(const fs::path& file) {
    const std::string pcm = runTool({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-ac", "1", "-ar",
                                     "8000", "-f", "s16le", "pipe:1"});
    return static_cast<double>(pcm.size()) / 2.0 / 8000.0;
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> framesIn(const fs::path& dir) {
    std::vector<std::string> names = filesIn(dir);
    std::erase(names, std::string(capture::kFolderManifest));
    return names;
}

}  // namespace orvanth::test
