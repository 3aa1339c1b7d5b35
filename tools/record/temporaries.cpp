#include "tools/record/temporaries.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

// Windows has no SIGHUP, and a temporary still open there cannot be removed, so the Windows
// recorder leaves signals alone.
void removetemporariesonsignals() {}

// MinGW's mkstemp draws its names from rand(), which would move the scene the run records off
// the one the toy shows; the names come from the clock and the process instead.
int maketemporary(char* pattern) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned made = 0;
    std::size_t n = std::strlen(pattern);
    if (n < 6) {
        errno = EINVAL;
        return -1;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned seed = static_cast<unsigned>(now.QuadPart) ^ GetCurrentProcessId() * 2654435761u;
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        unsigned v = (seed + (made++) * 40503u) * 2246822519u;
        for (std::size_t i = n - 6; i < n; ++i) {
            pattern[i] = letters[v % 36];
            v /= 36;
        }
        int fd = _open(pattern, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void forgettemporary(const char*) {}

#else

namespace {

// The handlers reach the names through static storage, the only state a handler can read:
// fixed buffers, never resized, and changed only while the signals are blocked.
constexpr int slots = 8;
char names[slots][PATH_MAX];
volatile sig_atomic_t used[slots];

// SIGPIPE too: a trace piped into a reader that stops early ends the run by it, with other
// outputs' temporaries still about.
const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t handledset() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : handled) sigaddset(&set, number);
    return set;
}

// Only async-signal-safe calls: unlink, signal, sigprocmask and raise.
extern "C" void onsignal(int number) {
    for (int i = 0; i < slots; ++i)
        if (used[i]) unlink(names[i]);
    signal(number, SIG_DFL);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, number);
    sigprocmask(SIG_UNBLOCK, &self, nullptr);
    raise(number);
}

}  // namespace

void removetemporariesonsignals() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onsignal;
    action.sa_mask = handledset();
    for (int number : handled) {
        struct sigaction old;
        if (sigaction(number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(number, &action, nullptr);
    }
}

int maketemporary(char* pattern) {
    if (std::strlen(pattern) >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    sigset_t block = handledset(), before;
    sigprocmask(SIG_BLOCK, &block, &before);
    int fd = mkstemp(pattern);
    int saved = errno;
    if (fd >= 0) {
        int i = 0;
        while (i < slots && used[i]) ++i;
        if (i < slots) {
            std::strcpy(names[i], pattern);
            used[i] = 1;
        } else {
            close(fd);
            unlink(pattern);
            fd = -1;
            saved = EMFILE;
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = saved;
    return fd;
}

void forgettemporary(const char* name) {
    sigset_t block = handledset(), before;
    sigprocmask(SIG_BLOCK, &block, &before);
    for (int i = 0; i < slots; ++i)
        if (used[i] && std::strcmp(names[i], name) == 0) used[i] = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

#endif
