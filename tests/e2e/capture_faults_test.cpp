// orvanth-capture when things fail under it: a full disk, a read-only folder, ffmpeg dying in the middle of a
// video, the tool itself killed in the middle of a sequence. Each run ends with one line and its status, leaves
// only whole files, and a killed sequence can be resumed. A small tmpfs mounted here is a real full disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/frame_folder.h"
#include "tools/capture/frame_schedule.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

// A tmpfs mounted on a scratch folder for as long as it lives; failed() says why it could not be.
class ScratchMount {
public:
    ScratchMount(const fs::path& folder, const std::string& options, unsigned long flags = 0) : folder_(folder) {
        fs::create_directories(folder);
        if (mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) error_ = std::strerror(errno);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount() {
        if (error_.empty()) umount2(folder_.c_str(), MNT_DETACH);
    }
    const std::string& failed() const { return error_; }

private:
    fs::path folder_;
    std::string error_;
};

#define ORVANTH_REQUIRE_MOUNT(mounted)                                                                      \
    if (!(mounted).failed().empty())                                                                         \
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << (mounted).failed()                                \
                 << "); this test needs root with the right to mount, as in CI"

// The names are frame_000000.png up to the last one, each file a whole picture of the run's size.
void expectWholeFrames(const fs::path& folder, const std::vector<std::string>& names) {
    for (std::size_t n = 0; n < names.size(); ++n) {
        EXPECT_EQ(names[n], capture::frameFileName(static_cast<std::int64_t>(n)));
        const auto frame = readPng(folder / names[n]);
        ASSERT_TRUE(frame) << names[n] << " does not decode";
        EXPECT_EQ(frame->width, kWidth);
    }
}

// Those frames and nothing else in the folder.
void expectWholeFramesOnly(const fs::path& folder, std::size_t count) {
    const std::vector<std::string> names = framesIn(folder);
    ASSERT_EQ(names.size(), count);
    expectWholeFrames(folder, names);
}

// 64 KiB of tmpfs holds fewer than thirty frame files (a page each at least) and not 3 s of sound in a video.
constexpr const char* kSmallDisk = "size=64k";

TEST(CaptureFaults, AFullDiskKeepsTheWholeFramesAndSaysWhereToResume) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("full_disk_sequence");
    const fs::path disk = dir / "disk";
    const ScratchMount mounted(disk, kSmallDisk);
    ORVANTH_REQUIRE_MOUNT(mounted);
    const fs::path out = disk / "frames";
    const fs::path strip = writeStripFixture(dir / "strip.png");

    const RunResult run = runCapture({"--from", "0", "--to", "3", "--fps", "10", "--size", "64x36", "--quiet",
                                      "--strip", strip.string(), "--out", out.string() + "/"});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
    EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << run.error;
    const std::size_t kept = framesIn(out).size();
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, 30u);
    expectWholeFramesOnly(out, kept);
    const std::string resume = "resume with --from " + capture::shortestDecimal(static_cast<double>(kept) / 10.0);
    EXPECT_NE(run.error.find(resume), std::string::npos) << run.error;
}

TEST(CaptureFaults, AFullDiskUnderAVideoLeavesNoFile) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("full_disk_video");
    const fs::path soundtrack = writeWavFixture(dir / "soundtrack.wav", 3.0);
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path disk = dir / "disk";
    const ScratchMount mounted(disk, kSmallDisk);
    ORVANTH_REQUIRE_MOUNT(mounted);

    const RunResult run = runCapture({"--from", "0", "--to", "3", "--fps", "10", "--size", "64x36", "--quiet",
                                      "--strip", strip.string(), "--soundtrack", soundtrack.string(), "--out",
                                      (disk / "v.mkv").string()});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
    EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("was not written"), std::string::npos) << run.error;
    EXPECT_EQ(filesIn(disk), std::vector<std::string>{});
}

// Every kind of output into a folder that takes no files is refused at once with status 2, writing nothing.
TEST(CaptureFaults, AReadOnlyFolderIsRefusedBeforeAnyFrame) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("read_only");
    const fs::path folder = dir / "read-only";
    // Root writes into any folder whatever its permissions, so there the folder is a read-only mount.
    std::optional<ScratchMount> mounted;
    if (geteuid() == 0) {
        mounted.emplace(folder, "size=64k", MS_RDONLY);
        ORVANTH_REQUIRE_MOUNT(*mounted);
    } else {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    const std::vector<std::vector<std::string>> outputs{
        {"--at", "1", "--out", (folder / "still.png").string()},
        {"--from", "0", "--to", "1", "--out", folder.string() + "/"},
        {"--from", "0", "--to", "1", "--out", (folder / "new").string() + "/"},
        {"--from", "0", "--to", "1", "--out", (folder / "v.mkv").string()},
    };
    for (std::vector<std::string> args : outputs) {
        SCOPED_TRACE(args[args.size() - 1]);
        args.insert(args.end(), {"--size", "64x36", "--fps", "10", "--quiet"});
        const RunResult run = runCapture(args);
        EXPECT_EQ(run.status, 2) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
    }
    if (!mounted) fs::permissions(folder, fs::perms::owner_all);
}

// A stand-in for ffmpeg in `folder`: the shell text `body`. Returns the folder.
fs::path writeStandInFfmpeg(const fs::path& folder, const std::string& body) {
    fs::create_directories(folder);
    const fs::path script = folder / "ffmpeg";
    std::ofstream(script) << "#!/bin/sh\n" << body;
    fs::permissions(script, fs::perms::owner_all);
    return folder;
}

// The capture's settings with `folder` first on PATH, so its stand-ins take the place of the real programs.
tools::ChildSettings settingsFindingFirst(const fs::path& folder) {
    tools::ChildSettings settings = pipedOutput();
    const char* path = std::getenv("PATH");
    settings.environment = environmentWithout({}, {"PATH=" + folder.string() + ":" + (path != nullptr ? path : "")});
    return settings;
}

// A stand-in for ffmpeg that writes a little of the video, takes about three frames and dies by SIGKILL.
fs::path writeDyingFfmpeg(const fs::path& folder) {
    return writeStandInFfmpeg(folder,
                              "for last; do :; done\n"
                              "printf 'half a video' > \"${last#file:}\"\n"
                              "head -c 30000 > /dev/null\n"
                              "kill -KILL $$\n");
}

TEST(CaptureFaults, FfmpegDyingInTheMiddleOfAVideoLeavesNoFile) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("ffmpeg_dies");
    const fs::path fakes = writeDyingFfmpeg(dir / "bin");
    const fs::path soundtrack = writeWavFixture(dir / "soundtrack.wav", 3.0);
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const tools::ChildSettings settings = settingsFindingFirst(fakes);

    const RunResult run = runCapture({"--from", "0", "--to", "3", "--fps", "10", "--size", "64x36", "--quiet",
                                      "--strip", strip.string(), "--soundtrack", soundtrack.string(), "--out",
                                      (out / "v.mp4").string()},
                                     settings);
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
    EXPECT_NE(run.error.find("ffmpeg failed"), std::string::npos) << run.error;
    EXPECT_EQ(filesIn(out), std::vector<std::string>{});
}

// A stand-in for ffmpeg that takes a little of the frames, says why it stops as ffmpeg does, and exits with 1.
fs::path writeFfmpegThatRunsOutOfSpace(const fs::path& folder) {
    return writeStandInFfmpeg(folder,
                              "head -c 30000 > /dev/null\n"
                              "echo 'av_interleaved_write_frame(): No space left on device' >&2\n"
                              "exit 1\n");
}

// ffmpeg stopping while frames are still fed: its own reason is in the line, in a capture whose first frame it
// did not take whole, in one where it took some, and in an assembly.
TEST(CaptureFaults, FfmpegStoppingSaysWhy) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("ffmpeg_says_why");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path soundtrack = writeWavFixture(dir / "soundtrack.wav", 3.0);
    const std::string frames = (dir / "frames").string() + "/";
    ASSERT_EQ(runCapture({"--from", "0", "--to", "1", "--fps", "10", "--size", "64x36", "--quiet", "--strip",
                          strip.string(), "--out", frames})
                  .status,
              0);
    const tools::ChildSettings settings = settingsFindingFirst(writeFfmpegThatRunsOutOfSpace(dir / "bin"));
    const std::string video = (dir / "v.mkv").string();
    const std::vector<std::string> common{"--fps", "10", "--quiet", "--soundtrack", soundtrack.string(), "--out", video};
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--from", "0", "--to", "1", "--size", "640x360", "--strip", strip.string()},
          std::vector<std::string>{"--from", "0", "--to", "1", "--size", "64x36", "--strip", strip.string()},
          std::vector<std::string>{"--assemble", frames, "--from", "0", "--to", "1"}}) {
        SCOPED_TRACE(args[args.size() - 3] + " " + args[args.size() - 1]);
        args.insert(args.end(), common.begin(), common.end());
        const RunResult run = runCapture(args, settings);
        EXPECT_EQ(run.status, 3) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("was not written"), std::string::npos) << run.error;
        EXPECT_FALSE(fs::exists(video));
    }
}

// A stand-in for ffmpeg that hangs: it takes no frames and ignores SIGTERM, as ffmpeg does while its open of an
// input waits. It says its pid first.
fs::path writeHangingFfmpeg(const fs::path& folder) {
    return writeStandInFfmpeg(folder, "echo $$ > \"" + (folder / "pid").string() +
                                          "\"\n"
                                          "trap '' TERM INT\n"
                                          "exec sleep 600\n");
}

// SIGTERM while ffmpeg takes nothing: the capture still ends, in seconds, with 143 and one line, and ffmpeg (in a
// process group of its own, where no terminal signal reaches it) ends with it; nothing is left behind.
TEST(CaptureFaults, SigtermEndsAVideoWhoseFfmpegHangs) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("ffmpeg_hangs");
    const fs::path fakes = writeHangingFfmpeg(dir / "bin");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const tools::ChildSettings settings = settingsFindingFirst(fakes);
    const fs::path soundtrack = writeWavFixture(dir / "soundtrack.wav", 1.0);
    tools::RunningChild child =
        startCapture({"--from", "0", "--to", "10", "--fps", "10", "--size", "64x36", "--quiet", "--strip",
                      strip.string(), "--soundtrack", soundtrack.string(), "--out", (out / "v.mp4").string()},
                     settings);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!fs::exists(fakes / "pid") && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(2s);  // the pipe to ffmpeg fills, and the capture waits on it
    std::string pidText;
    std::ifstream(fakes / "pid") >> pidText;
    ASSERT_FALSE(pidText.empty());
    kill(child.pid, SIGTERM);
    std::string error;
    std::thread reader([&] { error = tools::readAll(child.error); });
    std::optional<int> status = tools::waitForChildStatus(child, 60s);
    if (!status) {
        kill(child.pid, SIGKILL);
        kill(std::stoi(pidText), SIGKILL);
    }
    reader.join();
    tools::closeDescriptor(child.output);
    tools::closeDescriptor(child.error);
    ASSERT_TRUE(status.has_value()) << "SIGTERM did not end the capture";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << error;
    EXPECT_TRUE(isOneLine(error, "orvanth-capture")) << error;
    EXPECT_NE(error.find("was not written"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists("/proc/" + pidText)) << "ffmpeg is left running";
    EXPECT_EQ(filesIn(out), std::vector<std::string>{});
}

// Killed outright in the middle of a sequence: what is there is whole, and a run from the first missing frame
// completes the sequence, clearing away the temporary of a frame that was being written at the kill.
TEST(CaptureFaults, ASequenceKilledOutrightCanBeResumed) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("killed");
    const fs::path out = dir / "frames";
    const std::vector<std::string> common{"--to", "6", "--fps", "10", "--size", "64x36", "--quiet",
                                          "--out", out.string() + "/"};
    std::vector<std::string> args{"--from", "0"};
    args.insert(args.end(), common.begin(), common.end());
    tools::RunningChild child = startCapture(args);
    ASSERT_GT(child.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while ((!fs::exists(out) || framesIn(out).size() < 3) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    kill(child.pid, SIGKILL);
    const RunResult killed = finishProgram(child);
    ASSERT_EQ(killed.status, 128 + SIGKILL) << "the sequence ended before it could be killed";

    // A kill in the middle of writing a frame leaves that frame's temporary; one is put there as such a kill would.
    std::vector<std::string> names = framesIn(out);
    std::erase_if(names, [](const std::string& name) { return name.front() == '.'; });
    expectWholeFrames(out, names);
    const std::int64_t next = static_cast<std::int64_t>(names.size());
    std::ofstream(out / ("." + capture::frameFileName(next) + ".partial-Kq3xZ0")) << "half a frame";

    std::vector<std::string> resumed{"--from", capture::shortestDecimal(static_cast<double>(next) / 10.0)};
    resumed.insert(resumed.end(), common.begin(), common.end());
    const RunResult rest = runCapture(resumed);
    EXPECT_EQ(rest.status, 0) << rest.error;
    expectWholeFramesOnly(out, 60);
}

}  // namespace
}  // namespace orvanth::test
