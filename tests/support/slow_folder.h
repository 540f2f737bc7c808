#pragma once
// A folder on a disk that does not behave, for one test: the files of a source folder served over FUSE
// (slow_folder.py beside this file), one of them read slowly or never.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/process.h"

namespace orvanth::test {

// Makes `folder` hold the demo's strip and a soundtrack of `seconds` of numbered frames (wave_fixtures.h), 16-bit
// stereo at 44100 Hz: the files a slow folder serves to a program started in it.
std::filesystem::path folderWithNumberedSoundtrack(const std::filesystem::path& folder, double seconds);

class SlowFolder {
public:
    // Serves `source` at `mount` (made if missing). Reads of `slowFile` from past its first `freeBytes` (its
    // header) on each take `delaySeconds`, or never return when no delay is given. Waits until the folder is mounted.
    SlowFolder(const std::filesystem::path& source, const std::filesystem::path& mount, const std::string& slowFile,
               std::optional<double> delaySeconds, std::size_t freeBytes = 4096);
    SlowFolder(const SlowFolder&) = delete;
    SlowFolder& operator=(const SlowFolder&) = delete;
    // Stops serving (reads still held then fail) and takes the folder away.
    ~SlowFolder();

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return mount_; }
    // What the server said when it could not mount, for a failing test's message.
    std::string problem() const;

    // Waits, at most `patience`, until a read of the slow file is being held (never returning).
    bool waitForAHeldRead(std::chrono::milliseconds patience);

private:
    std::filesystem::path mount_;
    std::unique_ptr<ChildProcess> server_;
    bool mounted_ = false;
};

}  // namespace orvanth::test
