#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/offscreen_target.h"
#include "render/readback.h"
#include "render/render_pass.h"
#include "tests/support/render_test_helpers.h"
#include "tests/support/gl_context.h"

namespace orvanth {
namespace {

// The full-screen rectangle through the shared vertex stage: vUV is ((i + 0.5) / W, (j + 0.5) / H) at the centre of
// pixel (i, j), and every readback returns rows from the bottom of the picture up.
TEST(Readback, ReturnsRowsBottomFirstAsTheVertexStageMapsThem) {
    ORVANTH_REQUIRE_GL();
    const char* showUV = R"(#version 420
in vec2 vUV;
out vec4 fragColor;
void main() { fragColor = vec4(vUV, 0.25, 1.0); }
)";
    constexpr GLint kWidth = 5;
    constexpr GLint kHeight = 3;
    const RenderPass pass = createRenderPass(showUV, test::sharedVertexStage(), kWidth, kHeight);
    for (GLenum format : {GL_RGBA8, GL_RGBA32F}) {
        SCOPED_TRACE(format == GL_RGBA8 ? "8-bit target" : "float target");
        const OffscreenTarget target(kWidth, kHeight, format);
        test::drawProgram(pass, target.framebuffer, kWidth, kHeight, 0);
        const PixelsRGBA8 bytes = readFramebufferRGBA8(target.framebuffer, kWidth, kHeight);
        const PixelsFloat floats = readFramebufferFloat(target.framebuffer, kWidth, kHeight);
        const PixelsFloat texture = readTextureFloat(target.texture);
        const PixelsRGBA8 textureBytes = readTextureRGBA8(target.texture);
        ASSERT_EQ(texture.width, kWidth);
        ASSERT_EQ(texture.height, kHeight);
        ASSERT_EQ(textureBytes.rgba.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
        // An 8-bit target rounds to steps of 1/255; a float target leaves only arithmetic error.
        const float tolerance = format == GL_RGBA8 ? 1.0f / 255.0f : 1e-6f;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kWidth;
                // In the bottom row v is 0.5 / 3 = 0.167 and in the top row 2.5 / 3 = 0.833, so
                // reversed rows would fail clearly.
                const float v = (static_cast<float>(y) + 0.5f) / kHeight;
                EXPECT_NEAR(floats.at(x, y, 0), u, tolerance) << x << "," << y;
                EXPECT_NEAR(floats.at(x, y, 1), v, tolerance) << x << "," << y;
                // Both readings come from the same stored texel, so they must match exactly.
                EXPECT_EQ(texture.at(x, y, 0), floats.at(x, y, 0));
                EXPECT_EQ(texture.at(x, y, 1), floats.at(x, y, 1));
                // Rounding is off by at most 0.5, and x = 0 hits that limit: 0.1 * 255 = 25.5 may
                // become 25 or 26. The extra 0.01 absorbs float error.
                EXPECT_NEAR(bytes.at(x, y, 0), u * 255.0f, 0.51f);
                EXPECT_NEAR(bytes.at(x, y, 1), v * 255.0f, 0.51f);
                EXPECT_EQ(textureBytes.at(x, y, 1), bytes.at(x, y, 1));
                EXPECT_EQ(bytes.at(x, y, 3), 255);
            }
        }
    }
}

}  // namespace
}  // namespace orvanth
