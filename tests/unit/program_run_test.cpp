// Running a program from a test: everything it writes on both pipes comes back whatever their order, and one that
// does not end is killed at the bound and fails the test that ran it, instead of holding it to its time limit.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "tests/support/program_run.h"

namespace orvanth::test {
namespace {

using namespace std::chrono_literals;

// More than a pipe holds on each stream, standard error first: read one after the other, the child would wait on
// the pipe not being read while the test waits on the other.
TEST(ProgramRun, CollectsBothStreamsWhateverTheyHold) {
    const RunResult run = runProgram(
        {"sh", "-c", "head -c 300000 /dev/zero | tr '\\0' e >&2; head -c 200000 /dev/zero | tr '\\0' o; exit 3"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.output, std::string(200000, 'o'));
    EXPECT_EQ(run.error, std::string(300000, 'e'));
}

TEST(ProgramRun, AKilledProgramGivesItsSignal) {
    EXPECT_EQ(runProgram({"sh", "-c", "kill -KILL $$"}).status, 128 + SIGKILL);
}

// A program that neither ends nor closes its pipes: killed at the bound, the test fails naming it and saying what
// it wrote, and the run ends with status -1 soon after the bound.
TEST(ProgramRun, AProgramThatDoesNotEndIsKilledAtTheBoundAndFailsTheTest) {
    RunResult run;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NONFATAL_FAILURE(run = runProgram({"sh", "-c", "echo waiting >&2; exec sleep 120"}, pipedOutput(), 500ms),
                            "sleep 120 (process");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s) << "the run waited for the program";
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.error, "waiting\n");
}

}  // namespace
}  // namespace orvanth::test
