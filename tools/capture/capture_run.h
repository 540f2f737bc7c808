#pragma once
// The kinds of capture, once the command line is checked and the renderer is built.
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"

namespace orvanth::capture {

// Each returns the process exit status and says what went wrong (or where it stopped) on stderr.
int captureStill(const CaptureOptions& options, const CaptureRenderer& renderer);
int captureSequence(const CaptureOptions& options, const CaptureRenderer& renderer);
int captureVideo(const CaptureOptions& options, const CaptureRenderer& renderer, bool withSoundtrack);

// --assemble: every frame of the span must be in the folder whole; they go through ffmpeg as a video capture's
// frames do. Needs no GL.
int assembleVideo(const CaptureOptions& options, bool withSoundtrack);

}  // namespace orvanth::capture
