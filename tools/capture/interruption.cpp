#include "tools/capture/interruption.h"

#include <csignal>

namespace orvanth::capture {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;

void noteSignal(int signal) { caughtSignal = signal; }

}  // namespace

void watchForInterruption() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;  // the next one takes its default course
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptingSignal() { return caughtSignal; }

}  // namespace orvanth::capture
