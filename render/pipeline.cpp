/*
 * Start-up compiles one vertex stage, links it into every pass, then fills the image texture and
 * bundles it with the inputs a frame is drawn from. Warm-up later draws one frame from such
 * inputs.
 */
#include "render/pipeline.h"

#include "shaders/shader_texts.h"

namespace orvanth {

std::unique_ptr<Pipeline> buildPipeline(GLint width, GLint height, const char* stripFile) {
    const ShaderBuild vertexStage = compileVertexStage(shaders::kVertexStage);
    const RenderPasses passes =
        createRenderPasses(shaders::fragmentProgramsInPassOrder(), vertexStage.name, width, height);
    auto image = std::make_unique<Texture2D>();  // made after the passes, as start-up does
    const StripLoad strip = setUpStripTexture(*image, stripFile);

    std::vector<std::string> buildReports;
    if (!vertexStage.ok) buildReports.push_back(vertexStage.log);
    for (const RenderPass& pass : passes) {
        buildReports.insert(buildReports.end(), pass.buildReports.begin(), pass.buildReports.end());
    }
    // Taken before the move below: the braces initialise left to right, so image is already null
    // when frameInputs runs, while the texture it pointed to stays where it is.
    const Texture& drawn = *image;
    return std::make_unique<Pipeline>(
        Pipeline{std::move(image), strip, frameInputs(passes, drawn, width, height), std::move(buildReports)});
}

void warmUpPasses(const FrameInputs& inputs) {
    // A copy, so the caller's size and composite target stay as they were.
    FrameInputs corner = inputs;
    corner.width = 1;
    corner.height = 1;
    if (corner.compositeTarget == 0) corner.compositeTarget = inputs.passes[kCompositePass].framebuffer;
    renderFrame(corner, [] { return 0.0f; });
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();  // the code generation happens here, not in the first frame
}

}  // namespace orvanth
