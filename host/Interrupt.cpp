/*
 * Turns termination signals into a flag that the program polls, keeping the handler to a single
 * store.
 */
#include "host/Interrupt.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void onSignal(int) { requested = 1; }

}  // namespace

void catchInterrupts() {
    struct sigaction action {};
    // The zeroed flags leave out SA_RESTART, so a signal can make a blocking system call fail with
    // EINTR.
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool interrupted() { return requested != 0; }
