#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/paths.h"

namespace orvanth::test {

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path scratchFolder(const std::string& name) {
    std::string folderName = name;
    if (folderName.empty()) {
        // Named after the test: "Suite.Name", which no name given here has.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folderName = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
    }
    for (char& c : folderName) {
        if (c == '/') c = '_';
    }
    const auto folder = testBuildDir() / "scratch" / folderName;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace orvanth::test
