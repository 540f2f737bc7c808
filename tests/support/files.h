#pragma once
// Files in tests: a file's whole contents, a file written at once, and a fresh folder of the test's own.
#include <filesystem>
#include <string>

namespace orvanth::test {

// The file's bytes, as they stand; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);

void writeFile(const std::filesystem::path& file, const std::string& bytes);

// A fresh empty folder under the test build folder: named `name`, or after the running test when none is given.
std::filesystem::path scratchFolder(const std::string& name = {});

}  // namespace orvanth::test
