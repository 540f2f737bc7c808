#pragma once
// What start-up builds for drawing frames once a GL context is current: the vertex stage, the four passes at the
// output size and the image texture holding the shout-out strip, together with the frame inputs that draw them.
// The demo and the capture tool build it alike.
//
// render/ owns the passes (render_pass.h), the frame drawn from them (frame.h), this pipeline, the texture classes,
// the strip loader, offscreen targets and read-back. It prints nothing: failures come back as values (build
// reports, StripLoad) and the demo or the tool decides where they go.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "render/frame.h"
#include "render/render_pass.h"
#include "render/strip_loader.h"
#include "render/texture.h"

namespace orvanth {

// The colour every pass clears its target to.
inline constexpr std::array<GLfloat, 4> kClearColour{0.1f, 0.2f, 0.3f, 1.0f};

struct Pipeline {
    std::unique_ptr<Texture2D> image;  // deleted with the pipeline; the passes live until the process ends
    StripLoad strip = StripLoad::Unreadable;  // anything but Loaded: the image texture has no image
    FrameInputs frame;  // the passes at the output size, drawing with `image`; the composite into the back buffer
    std::vector<std::string> buildReports;  // every failed compile and link, in build order; none when all built
};

// In start-up order: compiles the vertex stage, builds the four passes in pass order at width x height, then
// creates the image texture (linear filtering, repeat wrapping) and loads the strip from `stripFile` into it.
// A failed load leaves the texture without an image; that is not an error for the demo. Nothing is printed: a failed
// compile or link is in `buildReports` for the caller to show.
std::unique_ptr<Pipeline> buildPipeline(GLint width, GLint height, const char* stripFile = kShoutOutStripFile);

// Draws each of the four passes once, in pass order, into a 1 x 1 corner of its target, so that the GL generates
// the programs' code now rather than in the first frame of demo time (seconds for the scene program without a GPU).
// Call it after start-up has built the passes and before the demo's clock starts. The composite pass draws into the
// frame's composite target when that is an offscreen framebuffer, and into its own framebuffer instead of the
// window's back buffer, so nothing reaches the screen; every frame clears and redraws what it leaves behind.
void warmUpPasses(const FrameInputs& inputs);

}  // namespace orvanth
