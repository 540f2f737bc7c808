// orvanth-capture's frame folders and data files under misuse: a folder that holds another capture's frames, two
// runs sharing a folder, data files that are FIFOs, outputs that are folders, and the leftovers of killed videos.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/capture_tool.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/pictures.h"
#include "tests/support/program_run.h"
#include "tests/support/wave_fixtures.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/png_image.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

using namespace std::chrono_literals;

TEST(CaptureFolder, AFolderOfOtherFramesIsRefusedInOneLine) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("other_frames");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const std::string frames = (dir / "frames").string() + "/";
    const std::vector<std::string> common{"--quiet", "--strip", strip.string(), "--out", frames};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), common.begin(), common.end());
        return runCapture(args);
    };
    ASSERT_EQ(run({"--from", "9", "--to", "9.5", "--fps", "10", "--size", "64x36"}).status, 0);
    ASSERT_EQ(framesIn(dir / "frames").size(), 5u);
    EXPECT_TRUE(fs::exists(dir / "frames" / capture::kFolderManifest)) << "the folder says what its frames are";

    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {{"--from", "3", "--to", "3.5", "--fps", "30", "--size", "64x36", "--shard", "0/1"}, "at 10 fps, not 30"},
        {{"--from", "9.05", "--to", "9.5", "--fps", "10", "--size", "64x36"}, "on a grid from 0 s, not from"},
        {{"--from", "9", "--to", "9.5", "--fps", "10", "--size", "32x18"}, "are 64x36, not 32x18"},
        {{"--from", "9", "--to", "9.5", "--fps", "10", "--size", "64x36", "--scene"}, "not scene passes"},
        // --check refuses the same way, drawing nothing.
        {{"--from", "9", "--to", "9.5", "--fps", "30", "--size", "64x36", "--check", "--shard", "1/3"}, "at 10 fps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        const RunResult refused = run(c.args);
        EXPECT_EQ(refused.status, 2) << refused.error;
        EXPECT_TRUE(isOneLine(refused.error, "orvanth-capture")) << refused.error;
        EXPECT_NE(refused.error.find(c.said), std::string::npos) << refused.error;
    }
    EXPECT_EQ(framesIn(dir / "frames").size(), 5u) << "a refused run writes nothing";

    // The assembly reads the rate from the command and the manifest alike.
    const RunResult assembly = runCapture({"--assemble", frames, "--from", "3", "--to", "3.5", "--fps", "30", "--out",
                                           (dir / "v.mp4").string(), "--soundtrack", writeWavFixture(dir / "s.wav", 1).string()});
    EXPECT_EQ(assembly.status, 2) << assembly.error;
    EXPECT_NE(assembly.error.find("at 10 fps, not 30"), std::string::npos) << assembly.error;
    EXPECT_FALSE(fs::exists(dir / "v.mp4"));
}

// A FIFO whose pipe is full, for a child's standard error: its first line blocks it until the test reads.
class FullPipe {
public:
    explicit FullPipe(const fs::path& path) : path_(path) {
        if (mkfifo(path.c_str(), 0600) != 0) return;
        // The read end first, so that neither open waits for the other; then filled to the brim.
        read_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        write_ = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (read_ < 0 || write_ < 0) return;
        const std::string filler(4096, '.');
        for (;;) {
            const ssize_t n = write(write_, filler.data(), filler.size());
            if (n > 0) {
                filled_ += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            break;  // EAGAIN: full
        }
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;
    ~FullPipe() {
        if (drainer_.joinable()) drainer_.join();
        tools::closeDescriptor(read_);
        tools::closeDescriptor(write_);
    }

    bool ready() const { return read_ >= 0 && write_ >= 0 && filled_ > 0; }
    const fs::path& path() const { return path_; }

    // Lets the writer go: reads everything until the writer closes its end, on a thread of its own.
    void drain() {
        tools::closeDescriptor(write_);
        const int flags = fcntl(read_, F_GETFL);
        fcntl(read_, F_SETFL, flags & ~O_NONBLOCK);
        drainer_ = std::thread([this] { text_ = tools::readAll(read_); });
    }
    // What the writer wrote, once it has closed its end.
    std::string written() {
        if (drainer_.joinable()) drainer_.join();
        return text_.size() >= filled_ ? text_.substr(filled_) : "";
    }

private:
    fs::path path_;
    int read_ = -1;
    int write_ = -1;
    std::size_t filled_ = 0;
    std::thread drainer_;
    std::string text_;
};

// Whether the process is asleep in a write to a full pipe (the kernel's wait channel, as /proc shows it).
bool blockedInAPipeWrite(pid_t pid) {
    return readFile("/proc/" + std::to_string(pid) + "/wchan").find("pipe_write") != std::string::npos;
}

TEST(CaptureFolder, TwoRunsSharingAFolderBothSucceed) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("shared_runs");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const std::string frames = (dir / "frames").string() + "/";
    const auto args = [&](const std::string& shard) {
        return std::vector<std::string>{"--from", "9", "--to", "15", "--fps", "10", "--size", "32x18", "--strip",
                                        strip.string(), "--shard", shard, "--out", frames};
    };
    // The whole span starts first and is held while the other run writes every other frame; let go, it finds
    // frames it was to draw already there. It is held by its standard error, a full pipe: its first line, the
    // progress line it writes once it has judged which frames are its own and before it draws the first, waits
    // until the test reads. (It draws its 60 small frames in a fraction of a second: a stop sent once its first
    // frame showed could come after its last.)
    FullPipe heldError(dir / "whole.stderr");
    ASSERT_TRUE(heldError.ready()) << "no FIFO for the run's standard error";
    tools::ChildSettings settings = pipedOutput();
    settings.pipeError = false;
    settings.errorFile = heldError.path().string();
    tools::RunningChild whole = startCapture(args("0/1"), settings);
    ASSERT_GT(whole.pid, 0);
    const pid_t wholePid = whole.pid;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!blockedInAPipeWrite(wholePid) && tools::waitForChildStatus(whole, 0ms) == std::nullopt &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    const bool held = blockedInAPipeWrite(wholePid);
    if (!held) heldError.drain();
    ASSERT_TRUE(held) << "the whole span's run never came to its first line:\n" << heldError.written();
    EXPECT_TRUE(framesIn(dir / "frames").empty()) << "the whole span's run drew before its first line";

    const RunResult halfRun = runCapture(args("0/2"));
    heldError.drain();
    RunResult wholeRun = finishProgram(whole);
    wholeRun.error = heldError.written();
    EXPECT_EQ(halfRun.status, 0) << halfRun.error;
    EXPECT_EQ(wholeRun.status, 0) << wholeRun.error;
    EXPECT_EQ(wholeRun.error.find("interrupted"), std::string::npos) << wholeRun.error;
    // The 30 frames of the other run came while this one ran: none was there when it judged its frames.
    const std::regex summary(R"(shard 0/1: (\d+) frames drawn, (\d+) already there)");
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(wholeRun.error, counts, summary)) << wholeRun.error;
    EXPECT_EQ(std::stoi(counts[1].str()), 30) << wholeRun.error;
    EXPECT_EQ(std::stoi(counts[2].str()), 30) << wholeRun.error;
    const std::vector<std::string> names = framesIn(dir / "frames");
    ASSERT_EQ(names.size(), 60u);
    for (const std::string& name : names) EXPECT_TRUE(tools::wholePngSize((dir / "frames" / name).string())) << name;
}

// A FIFO where a data file is wanted is refused before it is opened: its open would wait for a writer for ever.
TEST(CaptureFolder, AFifoForTheStripOrTheSoundtrackIsRefusedInOneLine) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("fifos");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path strip = writeStripFixture(dir / "strip.png");
    struct Case {
        std::vector<std::string> args;
        const char* said;
    };
    const std::string png = (dir / "a.png").string();
    const std::string frames = (dir / "frames").string() + "/";
    const std::string video = (dir / "v.mp4").string();
    const std::vector<Case> cases = {
        {{"--at", "1", "--out", png, "--strip", fifo.string()}, "cannot use the strip"},
        // A span without --to ends with the soundtrack: its length would be read.
        {{"--from", "9", "--out", frames, "--strip", strip.string(), "--soundtrack", fifo.string()},
         "cannot use the soundtrack"},
        {{"--from", "9", "--to", "9.5", "--out", video, "--strip", strip.string(), "--soundtrack", fifo.string()},
         "cannot use the soundtrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "64x36", "--fps", "10", "--quiet"});
        const RunResult run = runCapture(args, pipedOutput(), 30s);
        EXPECT_EQ(run.status, 2) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find(c.said), std::string::npos) << run.error;
        EXPECT_NE(run.error.find("not a regular file"), std::string::npos) << run.error;
    }
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"fifo", "strip.png"}));
}

TEST(CaptureFolder, AnOutputFileThatIsAFolderIsRefusedBeforeTheRender) {
    const fs::path dir = scratchFolder("output_folder");
    fs::create_directories(dir / "v.mp4");
    fs::create_directories(dir / "a.png");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--from", "9", "--to", "9.5", "--out", (dir / "v.mp4").string()},
          std::vector<std::string>{"--at", "9", "--out", (dir / "a.png").string()},
          std::vector<std::string>{"--assemble", dir.string() + "/", "--out", (dir / "v.mp4").string()}}) {
        SCOPED_TRACE(args.back());
        const RunResult run = runCapture(args, pipedOutput(), 30s);
        EXPECT_EQ(run.status, 2) << run.error;
        EXPECT_TRUE(isOneLine(run.error, "orvanth-capture")) << run.error;
        EXPECT_NE(run.error.find("is a folder, not a file"), std::string::npos) << run.error;
    }
}

// A video capture killed outright leaves its temporary beside the video; the next run of the same video clears
// it away.
TEST(CaptureFolder, ARerunClearsWhatAKilledVideoLeft) {
    ORVANTH_REQUIRE_GL();
    const fs::path dir = scratchFolder("killed_video");
    const fs::path strip = writeStripFixture(dir / "strip.png");
    const fs::path soundtrack = writeWavFixture(dir / "s.wav", 30);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    const auto args = [&](const std::string& to) {
        return std::vector<std::string>{"--from", "0", "--to", to, "--fps", "10", "--size", "64x36", "--quiet",
                                        "--strip", strip.string(), "--soundtrack", soundtrack.string(), "--out",
                                        (out / "v.mkv").string()};
    };
    const auto partials = [&] {
        std::vector<std::string> names = filesIn(out);
        std::erase_if(names, [](const std::string& name) { return name.find(".partial-") == std::string::npos; });
        return names;
    };
    tools::RunningChild child = startCapture(args("30"));
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (partials().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(500ms);
    kill(child.pid, SIGKILL);
    EXPECT_EQ(finishProgram(child).status, 128 + SIGKILL);
    ASSERT_EQ(partials().size(), 1u) << "the kill left the video's temporary";

    const RunResult rerun = runCapture(args("0.5"));
    EXPECT_EQ(rerun.status, 0) << rerun.error;
    EXPECT_EQ(filesIn(out), std::vector<std::string>{"v.mkv"});
}

}  // namespace
}  // namespace orvanth::test
