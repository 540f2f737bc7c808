// What the tools share in how they end and what they read: the exit statuses' text, the outcome said once, the
// judgement of a data file, the number grammar and the words a command line did not expect.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/data_file.h"
#include "tools/common/option_values.h"
#include "tools/common/tool_report.h"

namespace orvanth::test {
namespace {

using namespace orvanth::tools;

TEST(ExitStatusText, ListsTheStatusesAToolUsesInTheTablesOrder) {
    EXPECT_EQ(exitStatusText({kExitWriteFailed, kExitDone}), "Exit status: 0 done, 3 writing failed");
    EXPECT_EQ(exitStatusText({kExitStopped}), "Exit status: 4 stopped before its work was done");
    // Every status of the table has its own meaning.
    for (const ExitMeaning& a : kExitMeanings) {
        for (const ExitMeaning& b : kExitMeanings) {
            if (&a != &b) {
                EXPECT_NE(a.status, b.status);
                EXPECT_NE(a.meaning, b.meaning);
            }
        }
    }
}

TEST(RunTool, SaysTheWarningsThenTheLineAndReturnsTheStatus) {
    struct Case {
        const char* what;
        std::function<Outcome(const ToolVoice&)> body;
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"done quietly", [](const ToolVoice&) { return done(); }, kExitDone, ""},
        {"refused", [](const ToolVoice&) { return refused("no such thing"); }, kExitBadInput, "t: no such thing\n"},
        {"warned on the way, then failed",
         [](const ToolVoice& voice) {
             voice.warn("early");
             Outcome outcome = failed(kExitWriteFailed, "disk full");
             outcome.warnings.push_back("late");
             return outcome;
         },
         kExitWriteFailed, "t: early\nt: late\nt: disk full\n"},
        {"an exception", [](const ToolVoice&) -> Outcome { throw std::runtime_error("boom"); }, kExitFault,
         "t: unexpected failure: boom\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStderr();
        const int status = runTool("t", c.body);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(status, c.status);
    }
}

TEST(JudgeDataFile, ANamedFileMustBeUsableTheDefaultOneIsWarnedOf) {
    constexpr DataFileRole strip{"the strip", "--strip", "the greetings stay blank"};
    struct Case {
        bool named;
        std::string problem;
        DataFileUse use;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {true, "", DataFileUse::Usable, ""},
             {false, "", DataFileUse::Usable, ""},
             {true, "it is not there", DataFileUse::Refuse, "cannot use the strip s.png: it is not there"},
             {false, "it is not there", DataFileUse::Warn,
              "cannot use the strip s.png: it is not there; the greetings stay blank (--strip FILE names another)"},
         }) {
        const DataFileJudgement judged = judgeDataFile(strip, "s.png", c.named, c.problem);
        EXPECT_EQ(judged.use, c.use) << c.named << " " << c.problem;
        EXPECT_EQ(judged.line, c.line);
    }
}

TEST(ParseReal, OneGrammarForEveryTool) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : std::vector<Case>{{"9.3", 9.3},
                                           {"1e2", 100.0},
                                           {"-0.5", -0.5},
                                           {"1e-320", 1e-320},
                                           {"1e-400", 0.0},
                                           {"inf", inf},
                                           {"-infinity", -inf},
                                           {"1e400", std::nullopt},
                                           {"nan", std::nullopt},
                                           {"", std::nullopt},
                                           {" 3", std::nullopt},
                                           {"3s", std::nullopt},
                                           {"0x10", std::nullopt},
                                           {"+1", std::nullopt}}) {
        EXPECT_EQ(parseReal(c.text), c.value) << "'" << c.text << "'";
    }
    EXPECT_EQ(parseNumber("inf"), std::nullopt);
    EXPECT_EQ(parseNumber("1e-320"), 1e-320);
}

TEST(ReadCommandLine, ListsTheWordsNotExpectedInTheOrderGiven) {
    struct Case {
        std::vector<std::string_view> args;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{
             {{"one", "two", "three"}, "not expected: one two three (--help lists the options)"},
             {{"--", "--x"}, "not expected: -- --x (--help lists the options)"},
             {{"--n", "1", "two", "--", "three"}, "not expected: two -- three (--help lists the options)"},
         }) {
        CLI::App app("", "t");
        setUpCommandLine(app, "");
        int n = 0;
        app.add_option("--n", n);
        EXPECT_EQ(readCommandLine(app, c.args).error, c.line);
    }
}

}  // namespace
}  // namespace orvanth::test
