// Wine's crash while it ends the demo's process is told apart from the demo's own crashes by Wine's trace of the
// run. The traces are made of lines as Wine writes them: process 0154 with its main thread 0158 and the sound
// driver's thread 01b4, and another process 0200.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/wine_teardown.h"

namespace orvanth::test {
namespace {

const std::map<std::string, std::string> kLines = {
    {"start",
     R"(2000.100:0154:0158:trace:loaddll:build_module Loaded L"Z:\\app\\orvanth.exe" at 0000000140000000: native)"},
    {"named", R"(2010.500:0154:01b4:warn:threadname:NtSetInformationThread Thread renamed to L"winepulse_timer_loop")"},
    {"exit0", "2015.000:0154:0158:trace:msvcrt:exit (0)"},
    {"exit18", "2015.000:0154:0158:trace:msvcrt:exit (18)"},
    {"wine-fault", "2015.002:0154:01b4:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=01b4"},
    {"early-wine-fault",
     "2012.000:0154:01b4:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=01b4"},
    {"main-fault", "2015.001:0154:0158:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=0158"},
    {"user-fault",
     "2015.002:0154:01b4:trace:seh:dispatch_exception code=c0000005 flags=0 addr=0000000140001234 ip=140001234 "
     "tid=01b4"},
    {"other-process-fault",
     "2015.002:0200:0204:trace:seh:handle_syscall_fault code=c0000005 flags=0 addr=(nil) ip=0 tid=0204"},
    {"demo-line", "orvanth: a line of the demo's own"},
};

struct TraceCase {
    std::vector<std::string> lines;
    std::optional<int> status;  // the demo's own status, or nothing where the crash is not excused
};

void PrintTo(const TraceCase& c, std::ostream* out) {
    for (const std::string& line : c.lines) *out << line << " ";
}

std::string traceOf(const std::vector<std::string>& names) {
    std::string trace;
    for (const std::string& name : names) trace += kLines.at(name) + "\n";
    return trace;
}

class WineTeardown : public testing::TestWithParam<TraceCase> {};

TEST_P(WineTeardown, ExcusesOnlyAFaultOfWinesOwnThreadAfterTheDemosExit) {
    const std::optional<WineTeardownCrash> crash = wineTeardownCrash(traceOf(GetParam().lines));
    ASSERT_EQ(crash.has_value(), GetParam().status.has_value());
    if (crash) {
        EXPECT_EQ(crash->status, *GetParam().status);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Traces, WineTeardown,
    testing::Values(TraceCase{{"start", "named", "exit0", "wine-fault"}, 0},
                    TraceCase{{"start", "named", "exit18", "wine-fault"}, 18},
                    TraceCase{{"start", "demo-line", "named", "exit18", "wine-fault"}, 18},
                    TraceCase{{"start", "named", "wine-fault"}, std::nullopt},
                    TraceCase{{"start", "named", "early-wine-fault", "exit0"}, std::nullopt},
                    TraceCase{{"start", "named", "exit0", "main-fault", "wine-fault"}, std::nullopt},
                    TraceCase{{"start", "named", "exit0", "wine-fault", "main-fault"}, std::nullopt},
                    TraceCase{{"start", "named", "exit0", "user-fault"}, std::nullopt},
                    TraceCase{{"start", "named", "exit0", "other-process-fault"}, std::nullopt},
                    TraceCase{{"named", "exit0", "wine-fault"}, std::nullopt},
                    TraceCase{{"start", "named", "exit0"}, std::nullopt}));

TEST(WineTeardown, TheAccountNamesTheThreadTheTimesAndTheFault) {
    const std::optional<WineTeardownCrash> crash =
        wineTeardownCrash(traceOf({"start", "named", "exit0", "wine-fault"}));
    ASSERT_TRUE(crash.has_value());
    EXPECT_EQ(crash->account,
              "the demo returned 0 (exit() at 2015.000 s), then Wine crashed ending the process: its thread 01b4 "
              "(winepulse_timer_loop) faulted in its system-call layer at 2015.002 s (code=c0000005 flags=0 "
              "addr=(nil) ip=0 tid=01b4)");
}

TEST(WineOutput, TheSummaryKeepsTheLinesThatTellHowTheDemosProcessWent) {
    EXPECT_EQ(wineRunSummary(traceOf({"other-process-fault", "start", "named", "demo-line", "exit0", "wine-fault",
                                      "other-process-fault"})),
              traceOf({"named", "exit0", "wine-fault"}));
}

TEST(WineOutput, KeepsOnlyTheDemosOwnLines) {
    const std::string output = traceOf({"start", "demo-line", "named", "exit0"}) +
                               "wine: configuration in L\"/tmp/prefix\" has been updated.\n"
                               "0024:fixme:ntdll:NtQuerySystemInformation info_class SYSTEM_PERFORMANCE_INFORMATION\n"
                               "orvanth: a second line\n";
    EXPECT_EQ(withoutWineLines(output), "orvanth: a line of the demo's own\norvanth: a second line\n");
}

}  // namespace
}  // namespace orvanth::test
