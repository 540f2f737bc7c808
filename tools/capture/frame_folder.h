#pragma once
// A folder of numbered frames, as sequences and shards leave it: what its frames are (its manifest) and which
// frames of a span are there whole.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/capture/frame_schedule.h"
#include "tools/common/png_image.h"

namespace orvanth::capture {

// The manifest's file name in a frame folder.
inline constexpr const char* kFolderManifest = "orvanth-frames.txt";
// The manifest's first line.
inline constexpr const char* kManifestHeading = "orvanth-capture frame folder";

// What every frame in one folder shares: a frame's name says which frame of the grid it is, and these say what
// it shows. Written into the folder before its first frame; a run whose frames would differ refuses the folder.
struct FolderManifest {
    int fps = 0;
    double gridOrigin = 0.0;  // the time of frame number 0: frame_N shows gridOrigin + N / fps
    int width = 0;
    int height = 0;
    bool scene = false;    // the scene pass rather than the final picture
    std::string program;   // programIdentity()
    std::string strip;     // fileIdentity() of the strip
};

FolderManifest manifestFor(const FrameSchedule& schedule, int width, int height, bool scene,
                           const std::string& program, const std::string& strip);

std::string manifestText(const FolderManifest& manifest);
std::optional<FolderManifest> parseManifest(const std::string& text);

// The manifest of `folder`: nothing when there is none; `error` set when there is one that cannot be read.
std::optional<FolderManifest> readFolderManifest(const std::string& folder, std::string& error);

// "" when the frames `have` describes are those `wanted` would make; else what differs ("are at 10 fps, not 30").
std::string manifestDifference(const FolderManifest& have, const FolderManifest& wanted);

// Whether a run making `wanted` may write into `folder`: "" when its manifest agrees, or when there is none yet
// and no frame either; otherwise why not, in one line. When `claim` is set and there is no manifest, this run's is
// written (whole, and never over another run's that appeared meanwhile).
std::string claimFrameFolder(const std::string& folder, const FolderManifest& wanted, bool claim);

// For an assembly, which only encodes: "" when `folder`'s manifest says its frames are on the span's grid.
std::string checkFolderGrid(const std::string& folder, const FrameSchedule& schedule);

struct FrameFolderCheck {
    std::optional<tools::PngSize> size;  // the frames' common size, when they have one
    std::string error;            // one line, when a frame is missing, cut short or of another size
};

// Looks at every frame of the span in `folder` (a few bytes of each, no decoding).
FrameFolderCheck checkFrameFolder(const std::string& folder, const FrameSchedule& schedule);

// Frame n's file in `folder`.
std::string framePath(const std::string& folder, const FrameSchedule& schedule, std::int64_t n);

}  // namespace orvanth::capture
