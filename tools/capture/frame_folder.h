#pragma once
// A folder of numbered frames, as sequences and shards leave it: which frames of a span are there whole.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/capture/frame_schedule.h"
#include "tools/capture/png_image.h"

namespace orvanth::capture {

struct FrameFolderCheck {
    std::optional<PngSize> size;  // the frames' common size, when they have one
    std::string error;            // one line, when a frame is missing, cut short or of another size
};

// Looks at every frame of the span in `folder` (a few bytes of each, no decoding).
FrameFolderCheck checkFrameFolder(const std::string& folder, const FrameSchedule& schedule);

// Frame n's file in `folder`.
std::string framePath(const std::string& folder, const FrameSchedule& schedule, std::int64_t n);

}  // namespace orvanth::capture
