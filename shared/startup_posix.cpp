/*
 * Plugs closed standard descriptors, then ignores SIGXFSZ.
 */
#include "shared/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void startup() {
    // Goes upwards because open returns the lowest free number.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF && open("/dev/null", O_RDONLY) != fd) break;
    std::signal(SIGXFSZ, SIG_IGN);
}
