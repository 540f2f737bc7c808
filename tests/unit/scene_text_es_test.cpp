// The scene program's text after its version line is also GLSL ES 3.00, which the web build compiles: checked by
// the reference validator, glslangValidator, when it is installed.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "shaders/shader_texts.h"
#include "tests/support/files.h"
#include "tests/support/process.h"

namespace orvanth::test {
namespace {

std::filesystem::path findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && std::filesystem::exists(candidate)) return candidate;
    }
    return {};
}

// The text under an ES version line and the precision statements ES needs, in place of its own version line.
std::string asGlslEs(const std::string& text) {
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n" + text.substr(text.find('\n') + 1);
}

struct Validation {
    bool valid = false;
    std::string report;
};

Validation validate(const std::filesystem::path& validator, const std::string& text) {
    const std::filesystem::path file = scratchFolder() / "scene.frag";  // the ending names the stage
    std::ofstream(file) << text;
    ChildProcess child({validator, {file.string()}, {}, {}, true});
    const std::optional<ProcessEnd> end = child.waitForEnd(std::chrono::seconds(60));
    return {end && end->exited && end->exitCode == 0, child.stdoutText() + child.stderrText()};
}

TEST(SceneTextEs, TheSceneProgramIsGlslEs300AfterItsVersionLine) {
    const std::filesystem::path validator = findOnPath("glslangValidator");
    if (validator.empty()) GTEST_SKIP() << "glslangValidator is not installed (Debian: glslang-tools)";
    const std::string es = asGlslEs(shaders::kSceneProgram);
    const Validation scene = validate(validator, es);
    EXPECT_TRUE(scene.valid) << scene.report;
    // What the desktop GL takes but ES refuses: an int where a float is meant.
    const Validation implicit = validate(validator, es + "\nfloat implicitlyConverted() { return 1; }\n");
    EXPECT_FALSE(implicit.valid) << "the validator let an int pass for a float";
}

}  // namespace
}  // namespace orvanth::test
