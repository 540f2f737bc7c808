#include "tools/capture/frame_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/capture/capture_options.h"
#include "tools/common/atomic_file.h"
#include "tools/common/data_file.h"

namespace orvanth::capture {

namespace fs = std::filesystem;

namespace {

constexpr int kNamedMissing = 3;

using tools::sizeText;
// The using declaration above keeps the overload for two ints visible here; this function would
// otherwise hide it and could not call it.
std::string sizeText(const tools::PngSize& size) { return sizeText(size.width, size.height); }

std::string manifestPath(const std::string& folder) { return (fs::path(folder) / kFolderManifest).string(); }

// Two grid origins are the same grid when they are within a millionth of a frame of each other.
bool sameGrid(double a, double b, int fps) { return std::fabs(a - b) * fps < 1e-6; }

}  // namespace

std::optional<FolderManifest> readFolderManifest(const std::string& folder, std::string& error) {
    const std::string path = manifestPath(folder);
    struct stat link {};
    if (lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) return std::nullopt;
        error = "cannot look into " + folder + ": " + std::strerror(errno);
        return std::nullopt;
    }
    const std::optional<std::string> text = tools::readDataFile(path);
    const std::optional<FolderManifest> manifest = text ? parseManifest(*text) : std::nullopt;
    if (!manifest) error = path + " is not a frame folder's manifest that can be read: use another folder";
    return manifest;
}

namespace {

// Whether the folder holds frame files already (without a manifest, nobody can say what they show).
bool holdsFrames(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("frame_") && name.ends_with(".png") && it->is_regular_file(ec)) return true;
    }
    return false;
}

// A grid origin for a message, to the microsecond: the difference of two decimal times carries a little noise.
std::string gridText(double origin) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", origin);
    std::string shown = text;
    // Trailing zeros go first, then a bare point: 0.5 is printed as "0.500000" and becomes "0.5",
    // while 2 becomes "2." and then "2". Noise such as -1e-9 ends as "-0", which is shown as "0".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') shown.pop_back();
    return shown == "-0" ? "0" : shown;
}

}  // namespace

std::string manifestDifference(const FolderManifest& have, const FolderManifest& wanted) {
    if (have.fps != wanted.fps) {
        return "are at " + std::to_string(have.fps) + " fps, not " + std::to_string(wanted.fps);
    }
    if (!sameGrid(have.gridOrigin, wanted.gridOrigin, wanted.fps)) {
        return "are on a grid from " + gridText(have.gridOrigin) + " s, not from " + gridText(wanted.gridOrigin) + " s";
    }
    if (have.width != wanted.width || have.height != wanted.height) {
        return "are " + sizeText(have.width, have.height) + ", not " + sizeText(wanted.width, wanted.height);
    }
    if (have.scene != wanted.scene) {
        return std::string("are ") + (have.scene ? "scene passes" : "final pictures") + ", not " +
               (wanted.scene ? "scene passes (--scene)" : "final pictures");
    }
    if (have.program != wanted.program) return "were drawn by another build of the demo";
    if (have.strip != wanted.strip) return "show another strip";
    return "";
}

namespace {

std::string refusal(const std::string& folder, const std::string& why) {
    return "the frames in " + folder + " " + why + " (" + kFolderManifest + "): use another folder";
}

}  // namespace

FolderManifest manifestFor(const FrameSchedule& schedule, int width, int height, bool scene,
                           const std::string& program, const std::string& strip) {
    // Stepping back from the start by its frame index gives the time of index 0, so spans that
    // start at different places on one grid get the same origin: from 2 s with index 120 at 60 fps
    // gives 0, and so does 3 s with index 180.
    const double origin = schedule.from - static_cast<double>(schedule.firstIndex) / schedule.fps;
    return {schedule.fps, origin, width, height, scene, program, strip};
}

std::string manifestText(const FolderManifest& manifest) {
    // One "key value" line for each field, as parseManifest expects. The program and strip texts
    // must not contain a line break, or the manifest could not be read back.
    return std::string(kManifestHeading) + "\n" + "fps " + std::to_string(manifest.fps) + "\n" + "grid-origin " +
           shortestDecimal(manifest.gridOrigin) + "\n" + "size " + sizeText(manifest.width, manifest.height) +
           "\n" + "picture " + (manifest.scene ? "scene" : "final") + "\n" + "program " + manifest.program + "\n" +
           "strip " + manifest.strip + "\n";
}

std::optional<FolderManifest> parseManifest(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kManifestHeading) return std::nullopt;
    FolderManifest manifest;
    // Counts the lines accepted after the heading, to notice a manifest that was cut short.
    int seen = 0;
    while (std::getline(lines, line)) {
        // The split is at the first space, so a value may contain spaces itself or be empty.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const std::string key = line.substr(0, space);
        const std::string value = line.substr(space + 1);
        if (key == "fps") {
            const auto fps = tools::parseWhole(value);
            if (!fps || !kFpsRange.holds(*fps)) return std::nullopt;
            manifest.fps = *fps;
        } else if (key == "grid-origin") {
            const auto origin = tools::parseNumber(value);
            if (!origin) return std::nullopt;
            manifest.gridOrigin = *origin;
        } else if (key == "size") {
            const auto size = tools::parseSize(value);
            if (!size) return std::nullopt;
            manifest.width = size->width;
            manifest.height = size->height;
        } else if (key == "picture") {
            if (value != "scene" && value != "final") return std::nullopt;
            manifest.scene = value == "scene";
        } else if (key == "program") {
            manifest.program = value;
        } else if (key == "strip") {
            manifest.strip = value;
        } else {
            // A key not known here makes the whole manifest unreadable, so a new field has to be
            // added in manifestText, here and in the count below.
            return std::nullopt;
        }
        ++seen;
    }
    // manifestText writes six fields; a file that ends after its size line has only three and is
    // refused.
    if (seen != 6) return std::nullopt;
    return manifest;
}

std::string claimFrameFolder(const std::string& folder, const FolderManifest& wanted, bool claim) {
    std::string error;
    std::optional<FolderManifest> have = readFolderManifest(folder, error);
    if (!error.empty()) return error;
    if (!have && holdsFrames(folder)) {
        return folder + " holds frames but no " + kFolderManifest + ", so what they show is unknown: use another folder";
    }
    if (!have && claim) {
        const std::string text = manifestText(wanted);
        if (!tools::writeFileUnlessThere(manifestPath(folder), text.data(), text.size(), error)) return error;
        have = readFolderManifest(folder, error);
        if (!error.empty()) return error;
    }
    if (!have) return "";
    const std::string why = manifestDifference(*have, wanted);
    return why.empty() ? "" : refusal(folder, why);
}

std::string checkFolderGrid(const std::string& folder, const FrameSchedule& schedule) {
    std::string error;
    const std::optional<FolderManifest> have = readFolderManifest(folder, error);
    if (!error.empty()) return error;
    if (!have) return folder + " has no " + kFolderManifest + ", so what its frames show is unknown";
    FolderManifest wanted = *have;
    wanted.fps = schedule.fps;
    wanted.gridOrigin = manifestFor(schedule, 0, 0, false, "", "").gridOrigin;
    const std::string why = manifestDifference(*have, wanted);
    return why.empty() ? "" : refusal(folder, why);
}

std::string framePath(const std::string& folder, const FrameSchedule& schedule, std::int64_t n) {
    // `n` counts from the start of the span, while the file name carries the frame's index on the
    // grid. Joining through fs::path works with or without a trailing '/' on the folder.
    return (fs::path(folder) / frameFileName(frameIndex(schedule, n))).string();
}

FrameFolderCheck checkFrameFolder(const std::string& folder, const FrameSchedule& schedule) {
    FrameFolderCheck check;
    std::int64_t missing = 0;
    std::string named;
    // The frame that set the common size, kept so that a mismatch can name both files.
    std::int64_t sizedBy = 0;
    for (std::int64_t n = 0; n < schedule.count; ++n) {
        const std::optional<tools::PngSize> size = tools::wholePngSize(framePath(folder, schedule, n));
        if (!size) {
            if (missing < kNamedMissing) named += (missing == 0 ? "" : ", ") + frameFileName(frameIndex(schedule, n));
            ++missing;
        } else if (!check.size) {
            check.size = size;
            sizedBy = n;
        } else if (*size != *check.size && check.error.empty()) {
            // The first mismatch is kept, but the loop goes on so that the missing frames are
            // counted to the end.
            check.error = frameFileName(frameIndex(schedule, n)) + " is " + sizeText(*size) + " but " +
                          frameFileName(frameIndex(schedule, sizedBy)) + " is " + sizeText(*check.size) + " in " +
                          folder + ": the frames of one video are all of one size";
        }
    }
    // Missing frames replace a size mismatch as the error. For a span of at least one frame, an
    // empty error therefore means that `size` is set, which assembleVideo relies on when it
    // dereferences it.
    if (missing > 0) {
        check.error = folder + " lacks " + std::to_string(missing) + " of the " + std::to_string(schedule.count) +
                      " frames of " + shortestDecimal(schedule.from) + " to " + shortestDecimal(schedule.to) +
                      " s at " + std::to_string(schedule.fps) + " fps (missing or cut short): " + named +
                      (missing > kNamedMissing ? ", ..." : "");
    }
    return check;
}

}  // namespace orvanth::capture
