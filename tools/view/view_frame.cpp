#include "tools/view/view_frame.h"

#include "animation/demo_tick.h"
#include "render/pipeline.h"

namespace orvanth::view {

namespace {

// The frame at the picture's size, its composite drawn into the picture.
FrameInputs inputsFor(const RenderPasses& passes, const Texture& image, const OffscreenTarget& picture) {
    return frameInputs(passes, image, picture.width, picture.height, picture.framebuffer);
}

void drawInto(const RenderPasses& passes, const Texture& image, const OffscreenTarget& picture, double t,
              int fromPass) {
    const FrameInputs inputs = inputsFor(passes, image, picture);
    // Every pass sees what the demo shows at the millisecond tick at or before t, as a capture at t does.
    const float time = demoTimeAtOrBefore(t);
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    const DemoClock clock = [time] { return time; };
    if (fromPass > 0) {
        // The hand-over the pass before would have left: its picture on unit 0.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, passes[fromPass - 1].colourTexture);
    }
    for (int p = fromPass; p < kPassCount; ++p) renderPass(inputs, p, clock);
}

}  // namespace

void ViewFrame::resize(int width, int height) {
    for (RenderPass& pass : passes) {
        if (pass.framebuffer != 0) deletePassTarget(pass);
        createPassTarget(pass, width, height);
    }
    picture = OffscreenTarget(width, height, GL_RGBA8);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void ViewFrame::draw(double t, int fromPass) const { drawInto(passes, image, picture, t, fromPass); }

void ViewFrame::warmUp() const { warmUpPasses(inputsFor(passes, image, picture)); }

void ViewFrame::present(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

PixelsRGBA8 drawStill(const RenderPasses& programs, const Texture& image, int width, int height, double t) {
    ViewFrame still{programs, OffscreenTarget{}, image};
    for (RenderPass& pass : still.passes) pass.framebuffer = pass.colourTexture = 0;  // the viewer's stay its own
    still.resize(width, height);
    still.draw(t, 0);
    PixelsRGBA8 pixels = readFramebufferRGBA8(still.picture.framebuffer, width, height);
    for (RenderPass& pass : still.passes) deletePassTarget(pass);
    return pixels;
}

}  // namespace orvanth::view
