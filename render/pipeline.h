#pragma once
// What start-up builds for drawing frames once a GL context is current: the vertex stage, the four passes at the
// output size and the image texture holding the shout-out strip. The demo and the capture tool build it alike.
#include <array>
#include <memory>

#include <epoxy/gl.h>

#include "render/frame.h"
#include "render/render_pass.h"
#include "render/strip_loader.h"
#include "render/texture.h"

namespace orvanth {

// The colour every pass clears its target to.
inline constexpr std::array<GLfloat, 4> kClearColour{0.1f, 0.2f, 0.3f, 1.0f};

struct Pipeline {
    RenderPasses passes;
    std::unique_ptr<Texture2D> image;  // deleted with the pipeline; the passes live until the process ends
    StripLoad strip = StripLoad::Unreadable;  // anything but Loaded: the image texture has no image
};

// In start-up order: compiles the vertex stage, builds the four passes in pass order at width x height, then
// creates the image texture (linear filtering, repeat wrapping) and loads the strip from `stripFile` into it.
// A failed load leaves the texture without an image; that is not an error for the demo.
std::unique_ptr<Pipeline> buildPipeline(GLint width, GLint height, const char* stripFile = kShoutOutStripFile);

// The inputs of renderFrame for `pipeline`: sampler units 0 and 1, the composite pass drawn into
// `compositeTarget` (0: the window's back buffer).
FrameInputs frameInputs(const Pipeline& pipeline, GLint width, GLint height, GLuint compositeTarget = 0);

// Draws each of the four passes once, in pass order, into a 1 x 1 corner of its target, so that the GL generates
// the programs' code now rather than in the first frame of demo time (seconds for the scene program without a GPU).
// Call it after start-up has built the passes and before the demo's clock starts. The composite pass draws into the
// frame's composite target when that is an offscreen framebuffer, and into its own framebuffer instead of the
// window's back buffer, so nothing reaches the screen; every frame clears and redraws what it leaves behind.
void warmUpPasses(const FrameInputs& inputs);

}  // namespace orvanth
