#include "tools/capture/capture_renderer.h"

#include <cstdio>

namespace orvanth::capture {

GlSizeLimits queryGlSizeLimits() {
    GlSizeLimits limits;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limits.maxRenderbufferSize);
    limits.maxViewportWidth = viewport[0];
    limits.maxViewportHeight = viewport[1];
    return limits;
}

std::unique_ptr<CaptureRenderer> makeCaptureRenderer(int width, int height, const std::string& stripFile,
                                                     bool sceneOnly, std::string& error) {
    while (glGetError() != GL_NO_ERROR) {
    }
    auto renderer = std::make_unique<CaptureRenderer>();
    glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
    renderer->pipeline = buildPipeline(width, height, stripFile.c_str());
    renderer->backBuffer = OffscreenTarget(width, height, GL_RGBA8);
    renderer->pipeline->frame.compositeTarget = renderer->backBuffer.framebuffer;
    renderer->sceneOnly = sceneOnly;

    bool complete = true;
    for (const GLuint framebuffer :
         {renderer->backBuffer.framebuffer, renderer->pipeline->frame.passes[0].framebuffer,
          renderer->pipeline->frame.passes[1].framebuffer, renderer->pipeline->frame.passes[2].framebuffer}) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glGetError() == GL_OUT_OF_MEMORY || !complete) {
        error = "the GL cannot make the " + std::to_string(width) + "x" + std::to_string(height) +
                " targets of a frame (out of memory?)";
        return nullptr;
    }
    warmUpPasses(renderer->pipeline->frame);
    return renderer;
}

int passesDrawn(const CaptureRenderer& renderer) { return renderer.sceneOnly ? 1 : kPassCount; }

void drawFrame(const CaptureRenderer& renderer, float t) {
    // The clock gives the same t however often a pass asks.
    const DemoClock clock = [t] { return t; };
    if (renderer.sceneOnly) {
        renderPass(renderer.pipeline->frame, kScenePass, clock);
    } else {
        renderFrame(renderer.pipeline->frame, clock);
    }
}

PixelsRGBA8 readPicture(const CaptureRenderer& renderer) {
    const GLuint framebuffer =
        renderer.sceneOnly ? renderer.pipeline->frame.passes[kScenePass].framebuffer : renderer.backBuffer.framebuffer;
    return readFramebufferRGBA8(framebuffer, renderer.pipeline->frame.width, renderer.pipeline->frame.height);
}

}  // namespace orvanth::capture
