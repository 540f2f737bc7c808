#pragma once
// Shared by the orvanth-capture end-to-end tests: running the tool, small fixtures (a strip image, a WAV), reading
// PNG files, and the same frame rendered in this process for comparison.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/offscreen_target.h"
#include "render/pipeline.h"
#include "render/readback.h"
#include "tests/support/paths.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/child_process.h"
#include "tools/common/png_image.h"

namespace orvanth::test {

namespace fs = std::filesystem;

inline constexpr int kWidth = 64;
inline constexpr int kHeight = 36;

inline fs::path captureTool() { return runDir() / "orvanth-capture"; }

// A fresh, empty scratch folder for one test.
inline fs::path scratchFolder(const std::string& name) {
    const fs::path dir = testBuildDir() / "capture_e2e" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// One line of the tool's own, as every failure ends.
inline bool isOneLine(const std::string& text) {
    return text.rfind("orvanth-capture: ", 0) == 0 && text.find('\n') == text.size() - 1;
}

struct RunResult {
    int status = -1;
    std::string output;  // standard output
    std::string error;   // standard error
};

// Our environment without the variables named, plus the "NAME=value" entries given.
inline std::vector<std::string> environmentWithout(const std::vector<std::string>& names,
                                                   const std::vector<std::string>& extra = {}) {
    std::map<std::string, std::optional<std::string>> changes;
    for (const std::string& name : names) changes[name] = std::nullopt;
    for (const std::string& entry : extra) {
        const std::size_t equals = entry.find('=');
        changes[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return tools::changedEnvironment(changes);
}

inline tools::ChildSettings captureSettings() {
    tools::ChildSettings settings;
    settings.pipeOutput = true;
    settings.pipeError = true;
    return settings;
}

// Starts the tool with `args`; its standard output and error are piped back.
inline tools::RunningChild startCapture(const std::vector<std::string>& args,
                                        const tools::ChildSettings& settings = captureSettings()) {
    std::vector<std::string> argv{captureTool().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    tools::RunningChild child;
    int errorNumber = 0;
    EXPECT_TRUE(tools::startChild(argv, settings, child, errorNumber)) << "cannot start " << argv[0];
    return child;
}

// Collects what the tool writes (standard error on a thread of its own, so neither pipe can fill) and its status.
inline RunResult finishCapture(tools::RunningChild& child) {
    RunResult result;
    if (child.pid < 0) return result;
    std::string error;
    std::thread reader([&] { error = tools::readAll(child.error); });
    result.output = tools::readAll(child.output);
    reader.join();
    result.error = error;
    result.status = tools::waitForChild(child);
    return result;
}

inline RunResult runCapture(const std::vector<std::string>& args,
                            const tools::ChildSettings& settings = captureSettings()) {
    tools::RunningChild child = startCapture(args, settings);
    return finishCapture(child);
}

// A strip of six 8 x 8 greeting cells: in cell c the alpha is high on a diagonal band that moves with c.
inline fs::path writeStripFixture(const fs::path& file) {
    FIBITMAP* image = FreeImage_Allocate(48, 8, 32);
    for (int y = 0; y < 8; ++y) {
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < 48; ++x, line += 4) {
            const int cell = x / 8;
            line[FI_RGBA_RED] = line[FI_RGBA_GREEN] = line[FI_RGBA_BLUE] = 255;
            line[FI_RGBA_ALPHA] = ((x % 8 + y + cell) % 4 == 0) ? 255 : 0;
        }
    }
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, image, file.c_str(), 0));
    FreeImage_Unload(image);
    return file;
}

// A mono 16-bit WAV of `seconds` seconds, a quiet rising tone.
inline fs::path writeWavFixture(const fs::path& file, double seconds, int rate = 8000) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::vector<std::int16_t> data(samples);
    for (std::uint32_t i = 0; i < samples; ++i) data[i] = static_cast<std::int16_t>((i * 37) % 4000 - 2000);
    std::ofstream out(file, std::ios::binary);
    const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    put32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(rate));
    put32(static_cast<std::uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(samples * 2);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(samples * 2));
    return file;
}

// A PNG file's pixels as RGBA, bottom row first like a GL read; nullopt when it does not decode.
inline std::optional<PixelsRGBA8> readPng(const fs::path& file) { return tools::readPng(file.string()); }

// The largest difference of any colour channel (alpha is not compared: the files hold RGB).
inline int largestDifference(const PixelsRGBA8& a, const PixelsRGBA8& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int largest = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        if (i % 4 == 3) continue;
        largest = std::max(largest, std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i])));
    }
    return largest;
}

// The demo's pipeline in this process, at the tests' size, with the composite pass drawn into an 8-bit target.
struct InProcessFrames {
    std::unique_ptr<Pipeline> pipeline;
    OffscreenTarget backBuffer;

    explicit InProcessFrames(const fs::path& strip)
        : pipeline(buildPipeline(kWidth, kHeight, strip.c_str())), backBuffer(kWidth, kHeight, GL_RGBA8) {
        pipeline->frame.compositeTarget = backBuffer.framebuffer;
    }

    // The final picture at t, every pass at t.
    PixelsRGBA8 picture(float t) const {
        glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
        renderFrame(pipeline->frame, [t] { return t; });
        return readFramebufferRGBA8(backBuffer.framebuffer, kWidth, kHeight);
    }

    // The scene pass alone at t.
    PixelsRGBA8 scene(float t) const {
        glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
        renderPass(pipeline->frame, kScenePass, [t] { return t; });
        return readFramebufferRGBA8(pipeline->frame.passes[kScenePass].framebuffer, kWidth, kHeight);
    }
};

// Runs a program from the ffmpeg package and returns its standard output.
inline std::string runTool(const std::vector<std::string>& argv) {
    const tools::ChildResult result = tools::runChild(argv, "");
    EXPECT_TRUE(result.started) << argv[0] << ": " << result.startError;
    EXPECT_EQ(result.exitStatus, 0) << argv[0];
    return result.output;
}

struct Stream {
    std::string type;
    int width = 0;
    int height = 0;
    int frames = 0;
};

// Every stream of the file, with the video frames counted by decoding them.
inline std::vector<Stream> streamsOf(const fs::path& file) {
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

// The audio decoded to 8000 samples a second: its length in seconds, whatever the container keeps.
inline double audioSeconds(const fs::path& file) {
    const std::string pcm = runTool({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:a", "-ac", "1", "-ar",
                                     "8000", "-f", "s16le", "pipe:1"});
    return static_cast<double>(pcm.size()) / 2.0 / 8000.0;
}

inline std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The files of a frame folder but its manifest, which every sequence writes before its first frame.
inline std::vector<std::string> framesIn(const fs::path& dir) {
    std::vector<std::string> names = filesIn(dir);
    std::erase(names, std::string(capture::kFolderManifest));
    return names;
}

}  // namespace orvanth::test
