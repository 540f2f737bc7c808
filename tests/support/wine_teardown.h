#pragma once
// Telling Wine's own crash at the end of a process from the demo's.
//
// Wine 8 can crash while it ends a process: a thread of its own (seen: the sound driver's winepulse_timer_loop)
// faults inside Wine's system-call layer as ExitProcess stops it, and the process dies of SIGSEGV although the
// demo had returned its status. Such an end is told apart by Wine's trace of the run (channels +timestamp, +pid,
// +tid, +seh, +loaddll, +msvcrt and warn+threadname), and only when all of this holds: the demo's main thread (the
// one that loaded orvanth.exe) called exit() with a status; the first fault of the demo's process is a
// handle_syscall_fault (in Wine's own code) of another thread, no earlier than that exit(); and the main thread
// never faulted. The demo runs on its main thread alone.
#include <optional>
#include <string>
#include <string_view>

namespace orvanth::test {

// The trace channels the account needs, as WINEDEBUG takes them.
inline constexpr const char* kWineTeardownTrace = "+timestamp,+pid,+tid,+seh,+loaddll,+msvcrt,warn+threadname";

struct WineTeardownCrash {
    int status = 0;       // what the demo returned before Wine crashed
    std::string account;  // which thread faulted where, when, after which exit()
};

// The crash's account when the trace shows one of Wine's teardown crashes after the demo's own exit(); nothing
// when it does not (then the crash is the demo's).
std::optional<WineTeardownCrash> wineTeardownCrash(std::string_view trace);

// The lines of the trace that tell how the demo's process went and ended, at most the last 20: the names of its
// threads, its faults, the C runtime's exit() and Wine's error lines.
std::string wineRunSummary(std::string_view trace);

// The lines of a run's output that are not Wine's own (its trace and its "wine: " messages): what the demo wrote.
std::string withoutWineLines(std::string_view output);

}  // namespace orvanth::test
