#include "app/recording.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/closing.h"
#include "kit/readlog.h"
#include "shared/outputfile.h"
#include "shared/pointerfile.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#endif

namespace recording {
namespace {

constexpr auto every = std::chrono::milliseconds(250);

// The file and what has gone into it; the writer thread and whoever ends the process take turns
// under `lock`, which the drawing thread never takes.
struct LiveRecording {
    std::mutex lock;
    OutputFile file;
    std::vector<FrameReads> batch;
    std::string text;
    PointerFileText lines;
    bool named = false;
    bool failed = false;
    bool over = false;
};
LiveRecording* session = nullptr;

#ifndef _WIN32
sigset_t held;
#endif

void stop(const std::string& why) {
    std::fprintf(stderr, "verlet-toy: cannot write %s: %s; the recording stopped\n",
                 session->file.name().c_str(), why.c_str());
    std::fflush(stderr);
    session->failed = true;
    kit::stopreadlog();
}

// Writes out what the kit has recorded since the last time as whole lines, in one write, so the
// file always reaches to within a quarter of a second of the session's end. Under the lock.
void writeout(bool last) {
    LiveRecording& s = *session;
    if (s.failed || s.over) return;
    s.batch.clear();
    s.text.clear();
    // The file names the scene it was played in, so a recorder built with another C library
    // replays the same frames.
    if (!s.named) s.text = sceneline(ownlibrary());
    s.named = true;
    int ended = kit::takereads(s.batch);
    s.lines.add(s.batch, ended, s.text);
    std::FILE* out = s.file.stream();
    if (!s.text.empty()) {
#ifndef _WIN32
        off_t before = lseek(fileno(out), 0, SEEK_CUR);
#endif
        errno = 0;
        std::size_t wrote = std::fwrite(s.text.data(), 1, s.text.size(), out);
        if (wrote != s.text.size() || std::ferror(out)) {
            std::string why = errno ? std::strerror(errno) : "the write failed";
#ifndef _WIN32
            // A full disk takes part of a line; a file that can be cut goes back to the end of
            // its last whole line, so what it holds still replays as it was played.
            std::size_t whole = s.text.rfind('\n', wrote ? wrote - 1 : 0);
            whole = whole == std::string::npos || wrote == 0 ? 0 : whole + 1;
            if (before >= 0 && wrote != whole)
                if (ftruncate(fileno(out), before + static_cast<off_t>(whole)) != 0) errno = 0;
#endif
            return stop(why);
        }
    }
    if (!last) return;
    std::string error;
    s.over = true;
    if (!s.file.finish(error)) {
        std::fprintf(stderr, "verlet-toy: %s\n", error.c_str());
        std::fflush(stderr);
        s.failed = true;
    }
}

// The window is closing: the rest goes out before the process ends, which says whether the
// recording failed.
void closing() {
    std::lock_guard<std::mutex> hold(session->lock);
    writeout(true);
    if (session->failed) std::_Exit(1);
}

#ifndef _WIN32
// The writer: wakes every quarter of a second, or at once for a signal that ends the program,
// which it then lets end the program as it would have.
void writer() {
    timespec wait{0, std::chrono::nanoseconds(every).count()};
    for (;;) {
        int number = sigtimedwait(&held, nullptr, &wait);
        std::lock_guard<std::mutex> hold(session->lock);
        if (number <= 0) {
            writeout(false);
            continue;
        }
        writeout(true);
        std::signal(number, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, number);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(number);
        std::_Exit(128 + number);
    }
}
#else
void writer() {
    for (;;) {
        std::this_thread::sleep_for(every);
        std::lock_guard<std::mutex> hold(session->lock);
        writeout(false);
    }
}

// Ctrl-C and closing the console write out the rest, then end the program as before.
BOOL WINAPI consolestop(DWORD) {
    std::lock_guard<std::mutex> hold(session->lock);
    writeout(true);
    return FALSE;
}
#endif

}  // namespace

bool plan(const std::string& path, std::string& error) {
    session = new LiveRecording;
    if (!session->file.plan(path, error) || !session->file.checkfolder(error)) return false;
    session->file.writeinplace();
#ifndef _WIN32
    sigemptyset(&held);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, number);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
#endif
    return true;
}

bool start(std::string& error) {
    if (!session->file.open(error)) return false;
    // Unbuffered, so each batch of whole lines is one write and a kill never cuts a line.
    std::setvbuf(session->file.stream(), nullptr, _IONBF, 0);
    kit::startreadlog();
    kit::atclose(closing);
#ifdef _WIN32
    SetConsoleCtrlHandler(consolestop, TRUE);
#endif
    std::thread(writer).detach();
    return true;
}

}  // namespace recording
