#include "render/frame.h"

#include "animation/parameter_tracks.h"
#include "render/gl_portability.h"

namespace orvanth {

FrameInputs frameInputs(const RenderPasses& passes, const Texture& image, GLint width, GLint height,
                        GLuint compositeTarget) {
    // The image is held by reference, so the texture must outlive the returned inputs.
    return FrameInputs{passes, width, height, image, {0, 1}, compositeTarget};
}

void renderPass(const FrameInputs& inputs, int p, const DemoClock& clock) {
    const RenderPass& pass = inputs.passes[p];
    const UniformLocations& locations = pass.uniformLocations;
    const std::array<GLfloat, 2> outputSize{static_cast<GLfloat>(inputs.width), static_cast<GLfloat>(inputs.height)};

    const float t = clock();
    glBindFramebuffer(GL_FRAMEBUFFER, p == kCompositePass ? inputs.compositeTarget : pass.framebuffer);
    glViewport(0, 0, inputs.width, inputs.height);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(pass.program);

    // Every pass gets every upload; names its program lacks have location -1 and the GL ignores them.
    glUniform1fv(locations[kTimerSlot], 1, &t);
    glUniform2fv(locations[kOutputInfoSlot], 1, outputSize.data());
    glUniform1iv(locations[kInputsSlot], 2, inputs.samplerUnits.data());
    UploadParameters(locations, t, *inputs.tracks);

    if (p == kScenePass) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(inputs.image.get().target(), inputs.image.get().name());
    } else if (p == kCompositePass) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, inputs.passes[kScenePass].colourTexture);
    }
    // Passes 1 and 2 find the previous pass's picture on unit 0, left there by its hand-over.

    drawViewportRectangle();

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pass.colourTexture);
}

void renderFrame(const FrameInputs& inputs, const DemoClock& clock) {
    for (int p = 0; p < kPassCount; ++p) renderPass(inputs, p, clock);
}

}  // namespace orvanth
