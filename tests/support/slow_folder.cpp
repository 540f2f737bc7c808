#include "tests/support/slow_folder.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "data_files.h"
#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/wave_fixtures.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

bool isMountPoint(const std::filesystem::path& folder) {
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == folder.string()) return true;
    }
    return false;
}

}  // namespace

std::filesystem::path folderWithNumberedSoundtrack(const std::filesystem::path& folder, double seconds) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(runDir() / kShoutOutStripFile, folder / kShoutOutStripFile);
    const WaveLayout layout;
    writeFile(folder / kSoundtrackFile,
              waveFileBytes(layout, numberedFrames(static_cast<std::size_t>(seconds * layout.rate))));
    return folder;
}

SlowFolder::SlowFolder(const std::filesystem::path& source, const std::filesystem::path& mount,
                       const std::string& slowFile, std::optional<double> delaySeconds, std::size_t freeBytes)
    : mount_(std::filesystem::absolute(mount)) {
    std::filesystem::create_directories(mount_);
    ProcessOptions options;
    // Debian's own Python, where python3-fusepy is installed.
    options.program = "/usr/bin/python3";
    options.arguments = {(sourceDir() / "tests" / "support" / "slow_folder.py").string(),
                         std::filesystem::absolute(source).string(), mount_.string(), "--slow", slowFile,
                         "--free", std::to_string(freeBytes)};
    if (delaySeconds) {
        options.arguments.insert(options.arguments.end(), {"--delay", std::to_string(*delaySeconds)});
    } else {
        options.arguments.push_back("--stall");
    }
    options.keepStdout = true;
    server_ = std::make_unique<ChildProcess>(options);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!(mounted_ = isMountPoint(mount_)) && !server_->waitForEnd(0ms) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
}

SlowFolder::~SlowFolder() {
    server_.reset();  // killed: the kernel fails whatever it still holds
    if (mounted_) runAndCapture({"fusermount3", "-u", "-z", mount_.string()}, {});
}

std::string SlowFolder::problem() const { return server_->stderrText(); }

bool SlowFolder::waitForAHeldRead(std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (server_->stdoutText().find("held") == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || server_->waitForEnd(0ms)) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace orvanth::test
