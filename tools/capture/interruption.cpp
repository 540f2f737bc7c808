#include "tools/capture/interruption.h"

#include <csignal>

namespace orvanth::capture {

namespace {

volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t childGroup = 0;

void noteSignal(int signal) {
    if (caughtSignal == 0) {
        caughtSignal = signal;
        return;
    }
    // The second one: no waiting any more. Only calls that are safe in a signal handler.
    if (childGroup > 0) kill(-static_cast<pid_t>(childGroup), SIGKILL);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

void watchForInterruption() {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interruptingSignal() { return caughtSignal; }

void endsWithUs(pid_t processGroup) { childGroup = processGroup; }

}  // namespace orvanth::capture
