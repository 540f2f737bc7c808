#include "tools/view/view_frame.h"

#include <algorithm>

#include "animation/demo_tick.h"
#include "render/pipeline.h"

namespace orvanth::view {

namespace {

// The frame at the picture's size, its composite drawn into the picture.
FrameInputs inputsFor(const RenderPasses& passes, const Texture& image, const OffscreenTarget& picture,
                      const TrackTable& tracks) {
    FrameInputs inputs = frameInputs(passes, image, picture.width, picture.height, picture.framebuffer);
    inputs.tracks = &tracks;
    return inputs;
}

// The passes from `fromPass` on at t. With `keepGoing`, each pass is drawn in bands of rows that the GL finishes
// one by one, asking it between bands; false when it said no and the frame was left unfinished.
bool drawInto(const RenderPasses& passes, const Texture& image, const OffscreenTarget& picture,
              const TrackTable& tracks, double t, int fromPass, const std::function<bool()>& keepGoing) {
    // About this many pixels a band: a fraction of a second of the scene pass on a software GL.
    constexpr int kBandPixels = 1 << 16;
    const FrameInputs inputs = inputsFor(passes, image, picture, tracks);
    // Every pass sees what the demo shows at the millisecond tick at or before t, as a capture at t does.
    const float time = demoTimeAtOrBefore(t);
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    const DemoClock clock = [time] { return time; };
    const int rows = keepGoing ? std::max(1, kBandPixels / std::max(1, picture.width)) : std::max(1, picture.height);
    glEnable(GL_SCISSOR_TEST);
    bool finished = true;
    for (int p = fromPass; p < kPassCount && finished; ++p) {
        for (int y = 0; y < picture.height && finished; y += rows) {
            // Each band reads what the pass before left, as the whole pass would: its picture on unit 0 (a rebuilt
            // later pass alone finds it there the same way).
            if (p > 0) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, passes[p - 1].colourTexture);
            }
            glScissor(0, y, picture.width, std::min(rows, picture.height - y));
            renderPass(inputs, p, clock);
            if (keepGoing) {
                glFinish();
                finished = keepGoing();
            }
        }
    }
    glDisable(GL_SCISSOR_TEST);
    return finished;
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

void ViewFrame::draw(double t, int fromPass) const { drawInto(passes, image, picture, *tracks, t, fromPass, {}); }

bool ViewFrame::drawInBands(double t, int fromPass, const std::function<bool()>& keepGoing) const {
    return drawInto(passes, image, picture, *tracks, t, fromPass, keepGoing);
}

void ViewFrame::warmUp() const { warmUpPasses(inputsFor(passes, image, picture, *tracks)); }

void ViewFrame::present(int windowWidth, int windowHeight) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

PixelsRGBA8 drawStill(const RenderPasses& programs, const Texture& image, int width, int height, double t,
                      const TrackTable& tracks) {
    ViewFrame still{programs, OffscreenTarget{}, image, &tracks};
    for (RenderPass& pass : still.passes) pass.framebuffer = pass.colourTexture = 0;  // the viewer's stay its own
    still.resize(width, height);
    still.draw(t, 0);
    PixelsRGBA8 pixels = readFramebufferRGBA8(still.picture.framebuffer, width, height);
    for (RenderPass& pass : still.passes) deletePassTarget(pass);
    return pixels;
}

}  // namespace orvanth::view
