#pragma once
// The kinds of capture, once the command line is checked and the renderer is built.
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_renderer.h"

namespace orvanth::capture {

inline constexpr int kExitDone = 0;
inline constexpr int kExitNoGl = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitWriteFailed = 3;
// An interrupted run ends with 128 + the signal's number, as a shell reports it: 130 for Ctrl-C.

// Each returns the process exit status and says what went wrong (or where it stopped) on stderr.
int captureStill(const CaptureOptions& options, const CaptureRenderer& renderer);
int captureSequence(const CaptureOptions& options, const CaptureRenderer& renderer);
int captureVideo(const CaptureOptions& options, const CaptureRenderer& renderer, bool withSoundtrack);

// --assemble: every frame of the span must be in the folder whole; they go through ffmpeg as a video capture's
// frames do. Needs no GL.
int assembleVideo(const CaptureOptions& options, bool withSoundtrack);

}  // namespace orvanth::capture
