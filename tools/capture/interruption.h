#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a capture: the frame being made is finished and written, then the run stops
// and says where, so that it can be resumed with --from. A second signal ends the process at once, and with it the
// child process named by endsWithUs (ffmpeg runs in a process group of its own, which no terminal signal reaches).
#include <sys/types.h>

namespace orvanth::capture {

void watchForInterruption();

// The signal that asked the run to stop, or 0.
int interruptingSignal();

// The process group that a second signal ends too; 0 for none.
void endsWithUs(pid_t processGroup);

}  // namespace orvanth::capture
