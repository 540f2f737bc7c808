#include "tools/common/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/common/child_process.h"
#include "tools/common/data_file.h"

namespace orvanth::tools {

namespace fs = std::filesystem;

namespace {

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// New files get 0666 less the process's file creation mask, as an ordinary open would give them.
mode_t usualFileMode() {
    // The mask can only be read by setting it, so it is put back at once; it is shared by the
    // whole process. A mask of 022 gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

// Must match the number of X's in createTemporaryBeside, or leftovers are not recognised.
constexpr std::size_t kTemporarySuffix = 6;  // mkostemp's XXXXXX

bool createTemporaryBeside(const std::string& finalPath, TemporaryFile& temporary, std::string& error,
                           std::string_view mark) {
    const std::string name = fs::path(finalPath).filename().string();
    const std::string pattern = (fs::path(folderOf(finalPath)) / ("." + name + std::string(mark) + "XXXXXX")).string();
    // Another run's clean-up may remove the new file between its making and its lock; it is made again then.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        int fd = mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0) {
            error = "cannot write " + finalPath + ": " + std::strerror(errno);
            return false;
        }
        int lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        struct stat status {};
        if (lock >= 0 && flock(lock, LOCK_EX) == 0 && fstat(lock, &status) == 0 && status.st_nlink > 0) {
            temporary = {buffer.data(), fd, lock};
            return true;
        }
        const int why = errno;
        tools::closeDescriptor(fd);
        tools::closeDescriptor(lock);
        if (lock < 0) {
            error = "cannot write " + finalPath + ": " + std::strerror(why);
            return false;
        }
    }
    error = "cannot write " + finalPath + ": its temporary was removed again and again by other runs";
    return false;
}

bool commitTemporary(TemporaryFile& temporary, const std::string& finalPath, std::string& error) {
    const bool closed = temporary.fd < 0 || close(temporary.fd) == 0;
    temporary.fd = -1;
    if (!closed || chmod(temporary.path.c_str(), usualFileMode()) != 0 ||
        std::rename(temporary.path.c_str(), finalPath.c_str()) != 0) {
        error = "cannot write " + finalPath + ": " + std::strerror(errno);
        discardTemporary(temporary);
        return false;
    }
    temporary.path.clear();
    tools::closeDescriptor(temporary.lock);
    return true;
}

void discardTemporary(TemporaryFile& temporary) {
    tools::closeDescriptor(temporary.fd);
    if (!temporary.path.empty()) unlink(temporary.path.c_str());
    temporary.path.clear();
    tools::closeDescriptor(temporary.lock);
}

void discardLeftoverTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& named) {
    std::error_code ec;
    const std::string dir = folder.empty() ? "." : folder;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.size() >= kTemporaryMark.size() + kTemporarySuffix
                                     ? name.size() - kTemporaryMark.size() - kTemporarySuffix
                                     : std::string::npos;
        if (mark == std::string::npos || mark < 2 || name[0] != '.' ||
            name.compare(mark, kTemporaryMark.size(), kTemporaryMark) != 0 || !named(name.substr(1, mark - 1))) {
            continue;
        }
        // Only a temporary whose run has ended: its lock is free. It is removed while this run holds the lock,
        // so a run that has just made it and not yet locked it sees it gone and makes another.
        const std::string path = it->path().string();
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
        tools::closeDescriptor(fd);
    }
}

bool writeFileAtomically(const std::string& finalPath, const void* bytes, std::size_t size, std::string& error) {
    TemporaryFile temporary;
    if (!createTemporaryBeside(finalPath, temporary, error)) return false;
    if (!tools::writeAll(temporary.fd, bytes, size)) {
        error = "cannot write " + finalPath + ": " + std::strerror(errno);
        discardTemporary(temporary);
        return false;
    }
    return commitTemporary(temporary, finalPath, error);
}

bool writeFileUnlessThere(const std::string& finalPath, const void* bytes, std::size_t size, std::string& error) {
    TemporaryFile temporary;
    if (!createTemporaryBeside(finalPath, temporary, error)) return false;
    // A hard link fails where a rename would replace: the first writer's file stays.
    const bool done = tools::writeAll(temporary.fd, bytes, size) && close(std::exchange(temporary.fd, -1)) == 0 &&
                      chmod(temporary.path.c_str(), usualFileMode()) == 0 &&
                      (link(temporary.path.c_str(), finalPath.c_str()) == 0 || errno == EEXIST);
    if (!done) error = "cannot write " + finalPath + ": " + std::strerror(errno);
    // Also runs after success: the link gave the file its second name, and only the temporary one
    // goes.
    discardTemporary(temporary);
    return done;
}

std::string fileOutputProblem(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return path + " is a folder, not a file";
    const std::string folder = fs::path(path).parent_path().string();
    if (!folder.empty()) {
        if (const std::string problem = folderProblem(folder); !problem.empty()) {
            return "cannot use the output folder " + folder + ": " + problem;
        }
    }
    TemporaryFile probe;
    std::string error;
    if (!createTemporaryBeside(path, probe, error, kProbeMark)) return error;
    discardTemporary(probe);
    return "";
}

bool folderIsWritable(const std::string& folder, std::string& error) {
    TemporaryFile probe;
    const std::string where = folder.empty() ? "." : folder;
    if (!createTemporaryBeside((fs::path(where) / "probe").string(), probe, error, kProbeMark)) {
        error = "cannot write in " + where + error.substr(error.rfind(": "));
        return false;
    }
    discardTemporary(probe);
    return true;
}

}  // namespace orvanth::tools
