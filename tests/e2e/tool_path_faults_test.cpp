// Every path option of every tool, given a path the system will not follow: a folder the user may not enter, a
// part too long for a name, a loop of links, a file where a folder is wanted and a folder where a file is. Each
// ends with one line that names the path and the reason, and status 2; never a crash. Run as `nobody` when the
// tests run as root, for whom no folder is locked.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/program_run.h"
#include "tools/common/child_process.h"
#include "tools/common/tool_report.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

// A folder under /tmp that `nobody` may enter, with the faults in it.
class FaultFolder {
public:
    FaultFolder() {
        char pattern[] = "/tmp/orvanth-path-faults-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::permissions(root_, fs::perms(0755));
        fs::create_directories(root_ / "locked" / "sub");
        fs::permissions(root_ / "locked", fs::perms(0));
        fs::create_symlink("loop", root_ / "loop");
        std::ofstream(root_ / "file") << "a file";
        fs::create_directories(root_ / "ok");
        fs::permissions(root_ / "ok", fs::perms(0777));
    }
    ~FaultFolder() {
        std::error_code ec;
        fs::permissions(root_ / "locked", fs::perms(0755), ec);
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

enum class Fault { Locked, TooLong, Loop, FileAsFolder, TheOtherKind };

// What an option names: a file (its name ends so) or a folder (with a trailing '/', or none for --shaders).
struct PathOption {
    const char* what;
    const char* tool;
    std::vector<std::string> before;  // "{ok}" stands for the writable folder
    std::string option;               // the option the path follows
    std::string ending;               // the file's ending, or "/" for a folder; "" for a folder without one
    bool folder = false;
};

// The path for a fault, the part of it the line must name, and the reason it must give.
struct FaultPath {
    std::string path;
    std::string named;
    std::string reason;
};

FaultPath faultPath(const fs::path& root, Fault fault, const PathOption& option) {
    const std::string name = option.folder ? "d" + option.ending : "x" + option.ending;
    switch (fault) {
        case Fault::Locked:
            return {(root / "locked" / "sub" / name).string(), (root / "locked").string(), std::strerror(EACCES)};
        case Fault::TooLong:
            return {(root / std::string(300, 'n') / name).string(), (root / std::string(300, 'n')).string(),
                    std::strerror(ENAMETOOLONG)};
        case Fault::Loop: return {(root / "loop" / name).string(), (root / "loop").string(), std::strerror(ELOOP)};
        case Fault::FileAsFolder:
            return {(root / "file" / "sub" / name).string(), (root / "file").string(), std::strerror(ENOTDIR)};
        case Fault::TheOtherKind:
            if (option.folder) {
                // A file under a folder's name.
                return {(root / "file").string() + option.ending, (root / "file").string(),
                        option.ending.empty() ? "it is not a folder" : std::strerror(ENOTDIR)};
            }
            fs::create_directories(root / ("folder" + option.ending));
            return {(root / ("folder" + option.ending)).string(), (root / ("folder" + option.ending)).string(),
                    option.option == "--strip" || option.option == "--soundtrack" ? "it is not a regular file"
                                                                                  : "is a folder, not a file"};
    }
    return {};
}

struct Ended {
    int status = -1;
    std::string error;
};

// Runs a tool as `nobody` when we are root, without a display (the refusals come before any window).
Ended runAsUser(const std::vector<std::string>& args, const fs::path& workingDirectory) {
    std::vector<std::string> argv;
    if (geteuid() == 0) argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    argv.insert(argv.end(), args.begin(), args.end());
    tools::ChildSettings settings;
    settings.pipeOutput = true;
    settings.pipeError = true;
    settings.workingDirectory = workingDirectory.string();
    settings.environment = tools::changedEnvironment(
        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_AUDIODRIVER", "dummy"}});
    const RunResult run = runProgram(argv, settings);
    Ended ended;
    ended.status = run.status;
    ended.error = run.error;
    return ended;
}

const std::vector<PathOption>& pathOptions() {
    static const std::vector<PathOption> options = {
        {"a still", "orvanth-capture", {"--at", "1", "--size", "32x18"}, "--out", ".png"},
        {"a video", "orvanth-capture", {"--from", "0", "--to", "0.1", "--fps", "10", "--size", "32x18"}, "--out", ".mp4"},
        {"a sequence", "orvanth-capture", {"--from", "0", "--to", "0.1", "--fps", "10", "--size", "32x18"}, "--out", "/",
         true},
        {"a shard", "orvanth-capture", {"--shard", "0/2", "--from", "0", "--to", "0.1", "--fps", "10", "--size", "32x18"},
         "--out", "/", true},
        {"an assembly", "orvanth-capture", {"--from", "0", "--to", "0.1", "--fps", "10", "--out", "{ok}/v.mp4"},
         "--assemble", "/", true},
        {"a strip", "orvanth-capture", {"--at", "1", "--size", "32x18", "--out", "{ok}/x.png"}, "--strip", ".png"},
        {"a soundtrack", "orvanth-capture", {"--from", "0", "--to", "0.1", "--fps", "10", "--out", "{ok}/f/"},
         "--soundtrack", ".wav"},
        {"the viewer's strip", "orvanth-view", {}, "--strip", ".png"},
        {"the viewer's shaders", "orvanth-view", {}, "--shaders", "", true},
        {"the viewer's soundtrack", "orvanth-view", {}, "--soundtrack", ".wav"},
        {"a plot", "orvanth-tracks", {}, "--plot", ".png"},
    };
    return options;
}

TEST(ToolPathFaults, EachPathOptionEndsWithOneLineNamingThePathAndTheReason) {
    const FaultFolder folder;
    const std::string ok = (folder.root() / "ok").string();
    for (const PathOption& option : pathOptions()) {
        for (const Fault fault : {Fault::Locked, Fault::TooLong, Fault::Loop, Fault::FileAsFolder, Fault::TheOtherKind}) {
            const FaultPath given = faultPath(folder.root(), fault, option);
            const bool capture = std::string(option.tool) == "orvanth-capture";
            for (const bool check : capture ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
                SCOPED_TRACE(std::string(option.what) + " " + option.option + " " + given.path +
                             (check ? " --check" : ""));
                std::vector<std::string> args{(runDir() / option.tool).string()};
                for (std::string word : option.before) {
                    if (const std::size_t at = word.find("{ok}"); at != std::string::npos) word.replace(at, 4, ok);
                    args.push_back(word);
                }
                args.insert(args.end(), {option.option, given.path});
                if (check) args.push_back("--check");
                const Ended ended = runAsUser(args, folder.root());
                EXPECT_EQ(ended.status, tools::kExitBadInput) << ended.error;
                const std::string prefix = std::string(option.tool) + ": ";
                EXPECT_EQ(ended.error.rfind(prefix, 0), 0u) << ended.error;
                EXPECT_EQ(ended.error.find('\n'), ended.error.size() - 1) << "one line: " << ended.error;
                // The line names the path at least as far as the part that stopped it, and why.
                EXPECT_NE(ended.error.find(given.named), std::string::npos) << ended.error;
                EXPECT_NE(ended.error.find(given.reason), std::string::npos) << given.reason << " in: " << ended.error;
            }
        }
    }
    EXPECT_TRUE(fs::is_empty(folder.root() / "ok")) << "nothing is written for a refused path";
}

}  // namespace
}  // namespace orvanth::test
