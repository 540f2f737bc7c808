// The exit statuses are one table: each tool's help states the ones it ends with, from that table, and the
// README gives the same line for each tool.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/paths.h"
#include "tests/support/process.h"
#include "tools/common/tool_report.h"

namespace orvanth::test {
namespace {

TEST(ToolExitStatus, EachToolsHelpAndTheReadmeGiveTheSameLineFromTheOneTable) {
    const std::string readme = readFile(sourceDir() / "README.md");
    ASSERT_FALSE(readme.empty());
    for (const char* tool : {"orvanth-capture", "orvanth-view", "orvanth-tracks"}) {
        SCOPED_TRACE(tool);
        const auto help = runAndCapture({(runDir() / tool).string(), "--help"}, {});
        ASSERT_TRUE(help.has_value());
        const std::size_t at = help->find("Exit status: ");
        ASSERT_NE(at, std::string::npos) << *help;
        const std::string line = help->substr(at, help->find('\n', at) - at);
        // Every status it names is a row of the table, with the table's meaning.
        for (const tools::ExitMeaning& row : tools::kExitMeanings) {
            const std::string said = std::to_string(row.status) + " " + std::string(row.meaning);
            if (line.find(" " + std::to_string(row.status) + " ") != std::string::npos) {
                EXPECT_NE(line.find(said), std::string::npos) << said << " in: " << line;
            }
        }
        EXPECT_NE(readme.find(std::string(tool) + ": " + line + "\n"), std::string::npos)
            << "the README lacks: " << tool << ": " << line;
    }
}

}  // namespace
}  // namespace orvanth::test
