#include "render/pipeline.h"

#include "shaders/shader_texts.h"

namespace orvanth {

std::unique_ptr<Pipeline> buildPipeline(GLint width, GLint height, const char* stripFile) {
    auto pipeline = std::make_unique<Pipeline>();
    const GLuint vertexStage = compileVertexStage(shaders::kVertexStage);
    pipeline->passes = createRenderPasses(shaders::fragmentProgramsInPassOrder(), vertexStage, width, height);
    pipeline->image = std::make_unique<Texture2D>();  // made after the passes, as start-up does
    pipeline->strip = setUpStripTexture(*pipeline->image, stripFile);
    return pipeline;
}

FrameInputs frameInputs(const Pipeline& pipeline, GLint width, GLint height, GLuint compositeTarget) {
    FrameInputs inputs;
    inputs.passes = pipeline.passes;
    inputs.width = width;
    inputs.height = height;
    inputs.image = pipeline.image.get();
    inputs.samplerUnits = {0, 1};
    inputs.compositeTarget = compositeTarget;
    return inputs;
}

void warmUpPasses(const FrameInputs& inputs) {
    FrameInputs corner = inputs;
    corner.width = 1;
    corner.height = 1;
    if (corner.compositeTarget == 0) corner.compositeTarget = inputs.passes[kCompositePass].framebuffer;
    renderFrame(corner, [] { return 0.0f; });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();  // the code generation happens here, not in the first frame
}

}  // namespace orvanth
