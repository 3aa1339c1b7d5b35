#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <thread>

#include "app/recordingstops.h"

namespace recording {
namespace {

sigset_t held;
bool holding = false;

// Waits for a signal that ends the program, writes out the rest, then lets the signal end the
// program as it would have.
void signalled(bool (*finish)()) {
    int number = 0;
    while (number <= 0) number = sigwaitinfo(&held, nullptr);
    finish();
    std::signal(number, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, number);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(number);
    std::_Exit(128 + number);
}

}  // namespace

void holdstops() {
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal the parent ignored (nohup, a background job's SIGINT) stays ignored.
        struct sigaction now;
        if (sigaction(number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&held, number);
        holding = true;
    }
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

void takestops(bool (*finish)()) {
    if (holding) std::thread(signalled, finish).detach();
}

void quietpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

}  // namespace recording
