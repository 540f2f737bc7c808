#pragma once
// The kinds of capture, once the command line is checked and the renderer is built. Each hands back how it ended
// (the exit status and the line that says it); only the progress line is printed on the way.
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"
#include "tools/capture/frame_folder.h"
#include "tools/common/tool_report.h"

namespace orvanth::capture {

tools::Outcome captureStill(const CaptureOptions& options, const CaptureRenderer& renderer);
tools::Outcome captureSequence(const CaptureOptions& options, const CaptureRenderer& renderer);
tools::Outcome captureVideo(const CaptureOptions& options, const CaptureRenderer& renderer, bool withSoundtrack);

// What an assembly refuses before it starts (a folder of another grid, frames missing, an odd size): the line, or
// "" with `check` holding the frames' size. Needs no GL, so --check asks it too.
std::string checkAssembly(const CaptureOptions& options, FrameFolderCheck& check);

// --assemble: every frame of the span must be in the folder whole; they go through ffmpeg as a video capture's
// frames do. Needs no GL.
tools::Outcome assembleVideo(const CaptureOptions& options, bool withSoundtrack);

}  // namespace orvanth::capture
