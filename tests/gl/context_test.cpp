/*
 * Reads the current context's version, which epoxy gives as ten times major plus minor, and its
 * profile mask, where a core context lacks the compatibility bit.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_context.h"

namespace {

TEST(GLContext, OffersVersion42WithLegacyVertexPath) {
    ORVANTH_REQUIRE_GL();
    EXPECT_GE(epoxy_gl_version(), 42);
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    EXPECT_NE(mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0) << "the demo draws with glRecti and gl_Vertex";
}

}  // namespace
