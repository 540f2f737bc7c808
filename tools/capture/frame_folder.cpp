#include "tools/capture/frame_folder.h"

#include <filesystem>

#include "tools/capture/capture_options.h"

namespace orvanth::capture {

namespace {

constexpr int kNamedMissing = 3;

std::string sizeText(const PngSize& size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

}  // namespace

std::string framePath(const std::string& folder, const FrameSchedule& schedule, std::int64_t n) {
    return (std::filesystem::path(folder) / frameFileName(frameIndex(schedule, n))).string();
}

FrameFolderCheck checkFrameFolder(const std::string& folder, const FrameSchedule& schedule) {
    FrameFolderCheck check;
    std::int64_t missing = 0;
    std::string named;
    std::int64_t sizedBy = 0;
    for (std::int64_t n = 0; n < schedule.count; ++n) {
        const std::optional<PngSize> size = wholePngSize(framePath(folder, schedule, n));
        if (!size) {
            if (missing < kNamedMissing) named += (missing == 0 ? "" : ", ") + frameFileName(frameIndex(schedule, n));
            ++missing;
        } else if (!check.size) {
            check.size = size;
            sizedBy = n;
        } else if (*size != *check.size && check.error.empty()) {
            check.error = frameFileName(frameIndex(schedule, n)) + " is " + sizeText(*size) + " but " +
                          frameFileName(frameIndex(schedule, sizedBy)) + " is " + sizeText(*check.size) + " in " +
                          folder + ": the frames of one video are all of one size";
        }
    }
    if (missing > 0) {
        check.error = folder + " lacks " + std::to_string(missing) + " of the " + std::to_string(schedule.count) +
                      " frames of " + shortestDecimal(schedule.from) + " to " + shortestDecimal(schedule.to) +
                      " s at " + std::to_string(schedule.fps) + " fps (missing or cut short): " + named +
                      (missing > kNamedMissing ? ", ..." : "");
    }
    return check;
}

}  // namespace orvanth::capture
