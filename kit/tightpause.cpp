#include "kit/tightpause.h"

#include <sys/prctl.h>

#include <thread>

namespace kit {

void tightpause(int ms, std::chrono::steady_clock::time_point from) {
    // The kernel may end a sleep up to the thread's timer slack late, a few percent of a 10 ms
    // pause; the program's frames should come as close to on time as the kernel allows.
    thread_local bool tight = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    static_cast<void>(tight);
    if (ms > 0) std::this_thread::sleep_until(from + std::chrono::milliseconds(ms));
}

}  // namespace kit
