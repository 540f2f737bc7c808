#pragma once
// The demo's frame, drawn offscreen at an exact time: the same pipeline the demo builds, with an 8-bit RGBA
// target standing in for the window's back buffer.
#include <memory>
#include <string>

#include "render/offscreen_target.h"
#include "render/pipeline.h"
#include "render/readback.h"
#include "tools/capture/output_size.h"

namespace orvanth::capture {

// The largest target sizes the current GL takes.
GlSizeLimits queryGlSizeLimits();

struct CaptureRenderer {
    std::unique_ptr<Pipeline> pipeline;
    OffscreenTarget backBuffer;  // where the composite pass draws: the pipeline's frame draws into it
    bool sceneOnly = false;  // draw and read the scene pass alone
};

// Builds the pipeline at width x height with the strip from `stripFile` and warms its passes up, so the first
// frame costs what any frame costs. Returns null with `error` set when the GL cannot make the targets (out of
// memory, for one).
std::unique_ptr<CaptureRenderer> makeCaptureRenderer(int width, int height, const std::string& stripFile,
                                                     bool sceneOnly, std::string& error);

// The passes of one frame, every one of them at exactly t.
void drawFrame(const CaptureRenderer& renderer, float t);

// The passes drawn by drawFrame, in order: 4, or 1 for the scene pass alone.
int passesDrawn(const CaptureRenderer& renderer);

// The picture of the last frame drawn: the back buffer's, or the scene pass's colour texture.
PixelsRGBA8 readPicture(const CaptureRenderer& renderer);

}  // namespace orvanth::capture
