#pragma once
// Where the tests find the sources, the built run folder and a scratch folder of their own.
#include <filesystem>

namespace orvanth::test {

inline std::filesystem::path sourceDir() { return ORVANTH_SOURCE_DIR; }
inline std::filesystem::path runDir() { return ORVANTH_RUN_DIR; }
inline std::filesystem::path testBuildDir() { return ORVANTH_TEST_BUILD_DIR; }

}  // namespace orvanth::test
