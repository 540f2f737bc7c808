#pragma once
// The programs that make the demo's data files at build time, run once more to show they write the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/paths.h"

namespace orvanth::test {

// Runs build/assets/<folder>/<program> into a scratch file and compares it with the file the build put in the
// run folder.
inline testing::AssertionResult regeneratesTheSameBytes(const std::string& folder, const std::string& program,
                                                        const std::string& builtName) {
    const auto generator = testBuildDir().parent_path() / "assets" / folder / program;
    const auto again = testBuildDir() / ("again_" + builtName);
    if (!std::filesystem::exists(generator)) return testing::AssertionFailure() << "no generator at " << generator;
    // The tunable lets glibc use huge pages for large buffers, as the build does; it changes no result.
    const std::string command = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1 \"" + generator.string() + "\" \"" + again.string() + "\"";
    if (std::system(command.c_str()) != 0) return testing::AssertionFailure() << "failed: " << command;
    const std::string built = readFile(runDir() / builtName), rerun = readFile(again);
    std::filesystem::remove(again);
    if (built.empty()) return testing::AssertionFailure() << "no " << builtName << " in " << runDir();
    if (built != rerun) return testing::AssertionFailure() << "a second run of " << program << " wrote other bytes";
    return testing::AssertionSuccess();
}

}  // namespace orvanth::test
