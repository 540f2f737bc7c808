#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "animation/parameter_tracks.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "shaders/shader_texts.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"

namespace orvanth {
namespace {

// Unequal sides, so a texture created with width and height exchanged is noticed.
constexpr GLint kWidth = 64;
constexpr GLint kHeight = 36;

// Slots of the four tracks that no program declares.
constexpr std::array<const char*, 4> kUndeclaredTracks{"prim_2_rgb", "bloom_amnt", "fuzz_tolerance", "glitch_amount"};

// Parameter slots follow the order of kParameterTracks: the track at index 2 has slot
// kFirstParameterSlot + 2.
int slotOfTrack(const std::string& name) {
    for (int i = 0; i < kTrackCount; ++i) {
        if (name == kParameterTracks[i].name) return kFirstParameterSlot + i;
    }
    // An unknown name marks the test as failed but still returns a valid index, so the caller's
    // table lookup stays within bounds.
    ADD_FAILURE() << "no track named " << name;
    return 0;
}

RenderPasses demoPasses() {
    return createRenderPasses(shaders::fragmentProgramsInPassOrder(), test::sharedVertexStage(), kWidth, kHeight);
}

TEST(RenderPass, EveryProgramCompilesAndLinksWithoutALogLine) {
    ORVANTH_REQUIRE_GL();
    // Capture has to start before the passes are built, since that is when a compile or link
    // message would be written.
    testing::internal::CaptureStderr();
    const RenderPasses passes = demoPasses();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a clean start prints nothing";
    // Labels in pass order; index p must name the program of passes[p].
    const char* names[] = {"scene program", "horizontal blur program", "vertical blur program", "composite program"};
    for (int p = 0; p < kPassCount; ++p) test::expectCleanProgram(passes[p].program, names[p]);
}

TEST(RenderPass, LocationTablesFollowWhatEachProgramDeclaresAndReads) {
    ORVANTH_REQUIRE_GL();
    const RenderPasses passes = demoPasses();
    for (int p = 0; p < kPassCount; ++p) {
        SCOPED_TRACE(p);
        // The tables have a slot for every track, declared or not, and these four must stay at -1
        // in all the programs, the scene's included.
        for (const char* name : kUndeclaredTracks) EXPECT_EQ(passes[p].uniformLocations[slotOfTrack(name)], -1) << name;
    }
    // The later passes work on pictures alone, so the clock and all track parameters must be
    // absent from their tables.
    for (int p : {kHorizontalBlurPass, kVerticalBlurPass, kCompositePass}) {
        SCOPED_TRACE(p);
        const UniformLocations& locations = passes[p].uniformLocations;
        EXPECT_EQ(locations[kTimerSlot], -1);
        for (int slot = kFirstParameterSlot; slot < kUniformSlotCount; ++slot) EXPECT_EQ(locations[slot], -1) << slot;
        EXPECT_NE(locations[kInputsSlot], -1) << "every blur and the composite sample their inputs";
    }
    // Both blurs must read the output size. Nothing is asserted about this slot for the composite.
    EXPECT_NE(passes[kHorizontalBlurPass].uniformLocations[kOutputInfoSlot], -1);
    EXPECT_NE(passes[kVerticalBlurPass].uniformLocations[kOutputInfoSlot], -1);
    // The scene program reads its fade at least (whatever its body), so that parameter has a location.
    EXPECT_NE(passes[kScenePass].uniformLocations[slotOfTrack("fade_color")], -1);
}

TEST(RenderPass, SlotsHoldTheLocationOfTheirNameAndOfElementZeroForTheSamplerArray) {
    ORVANTH_REQUIRE_GL();
    // The probe reads each uniform it declares, so none can be dropped. It samples only element 1
    // of the array, while the slot must still hold the location of element 0.
    const char* probe = R"(#version 420
in vec2 vUV;
out vec4 fragColor;
uniform float timerCHOP;
uniform vec2 uTDOutputInfo;
uniform sampler2D sTD2DInputs[2];
uniform vec3 ro;
uniform float shoutOut_fade;
void main() { fragColor = texture(sTD2DInputs[1], vUV) + vec4(ro, shoutOut_fade + timerCHOP + uTDOutputInfo.x); }
)";
    const RenderPass pass = createRenderPass(probe, test::sharedVertexStage(), kWidth, kHeight);
    const UniformLocations& locations = pass.uniformLocations;
    EXPECT_EQ(locations[kTimerSlot], glGetUniformLocation(pass.program, "timerCHOP"));
    EXPECT_EQ(locations[kOutputInfoSlot], glGetUniformLocation(pass.program, "uTDOutputInfo"));
    EXPECT_EQ(locations[kInputsSlot], glGetUniformLocation(pass.program, "sTD2DInputs[0]"));
    EXPECT_EQ(locations[slotOfTrack("ro")], glGetUniformLocation(pass.program, "ro"));
    EXPECT_EQ(locations[slotOfTrack("shoutOut_fade")], glGetUniformLocation(pass.program, "shoutOut_fade"));
    // The comparisons above would also hold if both sides were -1, so this loop proves that the
    // locations really exist.
    for (int slot : {kTimerSlot, kOutputInfoSlot, kInputsSlot, slotOfTrack("ro"), slotOfTrack("shoutOut_fade")}) {
        EXPECT_NE(locations[slot], -1) << slot;
    }
    EXPECT_EQ(locations[slotOfTrack("ta")], -1);
}

TEST(RenderPass, ColourTexturesHaveTheOutputSizeLinearFilteringAndRepeatWrapping) {
    ORVANTH_REQUIRE_GL();
    const RenderPasses passes = demoPasses();
    for (int p = 0; p < kPassCount; ++p) {
        SCOPED_TRACE(p);
        test::expectLinearRepeatSampling(passes[p].colourTexture);
        GLint width = 0, height = 0;
        // These queries ask about the texture bound to GL_TEXTURE_2D. Nothing in this loop binds
        // it, so they rely on expectLinearRepeatSampling leaving it bound.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);

        glBindFramebuffer(GL_FRAMEBUFFER, passes[p].framebuffer);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        GLint attached = 0;
        // Completeness alone would also hold with another pass's texture attached, so the attached
        // name is compared as well.
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        EXPECT_EQ(static_cast<GLuint>(attached), passes[p].colourTexture);
    }
    // Puts the default framebuffer back, so later tests do not draw into a pass that is gone.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST(RenderPass, StoresWhatItDrawsClampedToZeroAndOne) {
    ORVANTH_REQUIRE_GL();
    // Two channels lie above 1, one below 0 and one inside the range, so clamping at both ends and
    // ordinary storage are seen in one draw.
    const char* probe = R"(#version 420
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(2.5, -1.0, 0.25, 40.0); }
)";
    const RenderPass pass = createRenderPass(probe, test::sharedVertexStage(), kWidth, kHeight);
    test::drawProgram(pass, pass.framebuffer, kWidth, kHeight, 0);
    const PixelsFloat stored = readTextureFloat(pass.colourTexture);
    ASSERT_EQ(stored.width, kWidth);
    ASSERT_EQ(stored.height, kHeight);
    for (int y : {0, kHeight / 2, kHeight - 1}) {
        for (int x : {0, kWidth / 2, kWidth - 1}) {
            EXPECT_EQ(stored.at(x, y, 0), 1.0f);
            EXPECT_EQ(stored.at(x, y, 1), 0.0f);
            // With 8 bits a channel 0.25 is stored as 64/255 = 0.25098, off by about 0.001 and
            // well within one step of 0.0039. The clamped ends are exact.
            EXPECT_NEAR(stored.at(x, y, 2), 0.25f, 1.0f / 255.0f);
            EXPECT_EQ(stored.at(x, y, 3), 1.0f);
        }
    }
}

TEST(RenderPass, AFailingProgramIsReportedOnceToTheCallerAndThePassIsStillBuilt) {
    ORVANTH_REQUIRE_GL();
    // The sampler is never declared, so compilation fails, and linking then fails for want of a
    // compiled stage. That gives the two reports expected below, in that order.
    const char* broken = R"(#version 420
out vec4 fragColor;
void main() { fragColor = texture2D(undeclared, vec2(0.0)); }
)";
    testing::internal::CaptureStderr();
    const RenderPass pass = createRenderPass(broken, test::sharedVertexStage(), kWidth, kHeight, "probe program");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the caller decides where reports go";
    // The count is asserted because the next lines index both reports.
    ASSERT_EQ(pass.buildReports.size(), 2u);
    EXPECT_TRUE(pass.buildReports[0].starts_with("probe program compile failed:\n")) << pass.buildReports[0];
    EXPECT_TRUE(pass.buildReports[1].starts_with("probe program link failed:\n")) << pass.buildReports[1];
    std::string report;
    for (const std::string& part : pass.buildReports) report += part + "\n";
    EXPECT_NE(report.find("probe program compile failed"), std::string::npos) << report;
    EXPECT_NE(report.find("probe program link failed"), std::string::npos) << report;
    // The first and the last occurrence are the same position only when the text appears once.
    EXPECT_EQ(report.find("compile failed"), report.rfind("compile failed")) << "reported once: " << report;
    EXPECT_NE(pass.framebuffer, 0u);
    EXPECT_NE(pass.colourTexture, 0u);
    // A program that did not link has no uniform locations, so the whole table is -1; GL ignores
    // uploads to that location.
    for (GLint location : pass.uniformLocations) EXPECT_EQ(location, -1);
}

}  // namespace
}  // namespace orvanth
