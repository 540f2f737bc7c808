#pragma once
// One frame: the scene, horizontal blur, vertical blur and composite passes, chained through their colour textures.
#include <array>
#include <functional>

#include <epoxy/gl.h>

#include "animation/parameter_tracks.h"
#include "render/render_pass.h"
#include "render/texture.h"

namespace orvanth {

// Demo time in seconds, read anew before each pass. The demo passes its millisecond clock; tools and tests pass
// a fixed time (or a fake), so any frame can be rendered at an exact time.
using DemoClock = std::function<float()>;

// What a frame is drawn from. Made by frameInputs, so the size is given once and the image is always there.
struct FrameInputs {
    RenderPasses passes;                         // in pass order
    GLint width = 0;                             // output size, pixels
    GLint height = 0;
    std::reference_wrapper<const Texture> image;  // the shout-out strip, on unit 0 for the scene pass
    std::array<GLint, 2> samplerUnits{0, 1};
    GLuint compositeTarget = 0;  // 0: the window's back buffer; tools may give an offscreen framebuffer
    const TrackTable* tracks = &kParameterTracks;  // the script; the viewer gives one read from a file
};

// The inputs for drawing `passes` at width x height with `image`, sampler units 0 and 1, the composite pass drawn
// into `compositeTarget` (0: the window's back buffer). A tool whose render size changes makes them anew.
FrameInputs frameInputs(const RenderPasses& passes, const Texture& image, GLint width, GLint height,
                        GLuint compositeTarget = 0);

// Draws pass p (0 to 3) with the time read from `clock` once: bind, viewport, clear, program, standard uniforms,
// parameters, texture inputs, one full-screen rectangle, and this pass's colour texture left on unit 0.
void renderPass(const FrameInputs& inputs, int p, const DemoClock& clock);

// The four passes in pass order; afterwards the composite target holds the finished picture.
void renderFrame(const FrameInputs& inputs, const DemoClock& clock);

}  // namespace orvanth
