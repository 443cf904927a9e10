#include "StopSignal.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::cli::StopSignal {

namespace {
volatile std::sig_atomic_t caught = 0;
int pipeEnds[2] = {-1, -1};

void handle(int signal) {
    if (caught == 0)
        caught = signal;
    if (pipeEnds[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    }
}
} // namespace

void install() {
    if (pipeEnds[0] < 0 && ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        pipeEnds[0] = pipeEnds[1] = -1;
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int received() {
    return caught;
}

bool requested() {
    return caught != 0;
}

int exitStatus() {
    return 128 + (caught != 0 ? int(caught) : SIGTERM);
}

int descriptor() {
    return pipeEnds[0];
}

} // namespace corvane::cli::StopSignal
