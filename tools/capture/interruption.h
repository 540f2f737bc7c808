#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a capture: the frame being made is finished and written, then the run stops
// and says where, so that it can be resumed with --from. A second signal ends the process at once.
namespace orvanth::capture {

void watchForInterruption();

// The signal that asked the run to stop, or 0.
int interruptingSignal();

}  // namespace orvanth::capture
