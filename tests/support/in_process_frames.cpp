#include "tests/support/in_process_frames.h"

#include "tests/support/capture_size.h"

namespace orvanth::test {

InProcessFrames::InProcessFrames(const std::filesystem::path& strip)
    : pipeline(buildPipeline(kWidth, kHeight, strip.c_str())), backBuffer(kWidth, kHeight, GL_RGBA8) {
    pipeline->frame.compositeTarget = backBuffer.framebuffer;
}

PixelsRGBA8 InProcessFrames::picture(float t) const {
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    renderFrame(pipeline->frame, [t] { return t; });
    return readFramebufferRGBA8(backBuffer.framebuffer, kWidth, kHeight);
}

PixelsRGBA8 InProcessFrames::scene(float t) const {
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    renderPass(pipeline->frame, kScenePass, [t] { return t; });
    return readFramebufferRGBA8(pipeline->frame.passes[kScenePass].framebuffer, kWidth, kHeight);
}

}  // namespace orvanth::test
