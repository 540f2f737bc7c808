// The built run folder names its data files for the scripts (data-files.sh, which they source) with the names the
// demo and the tools open, and holds the files it names. The strip's name has a space in it: the shell must keep it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data_files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"

namespace orvanth::test {
namespace {

namespace fs = std::filesystem;

TEST(DataFileNames, TheScriptsReadTheNamesTheProgramsOpen) {
    const fs::path names = runDir() / "data-files.sh";
    const auto said = runAndCapture(
        {"bash", "-c", "set -u; source \"$1\"; printf '%s\\n' \"$strip_file\" \"$soundtrack_file\"", "bash",
         names.string()},
        {});
    ASSERT_TRUE(said) << "bash could not source " << names;
    EXPECT_EQ(*said, std::string(kShoutOutStripFile) + "\n" + kSoundtrackFile + "\n");
    for (const char* name : {kShoutOutStripFile, kSoundtrackFile}) {
        EXPECT_TRUE(fs::is_regular_file(runDir() / name)) << name << " is not in " << runDir();
    }
}

}  // namespace
}  // namespace orvanth::test
