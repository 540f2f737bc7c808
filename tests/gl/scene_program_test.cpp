/*
 * Builds the scene shader program and expects it to compile and link, printing its log on failure.
 */
#include <gtest/gtest.h>

#include "shaders/shader_texts.h"
#include "tests/support/gl_context.h"
#include "tests/support/shader_probe.h"

namespace orvanth::test {
namespace {

TEST(SceneProgram, CompilesAndLinksCleanly) {
    ORVANTH_REQUIRE_GL();
    Program program(shaders::kSceneProgram);
    EXPECT_TRUE(program.compiled()) << program.log();
    EXPECT_TRUE(program.linked()) << program.log();
    // The search is case-sensitive, so a log holding warnings but no lowercase "error" passes.
    EXPECT_EQ(program.log().find("error"), std::string::npos) << program.log();
}

}  // namespace
}  // namespace orvanth::test
