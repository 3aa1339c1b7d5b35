#include "app/recording.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/recordingstops.h"
#include "app/sessionlog.h"
#include "kit/closing.h"
#include "shared/outputfile.h"
#include "shared/outputplatform.h"
#include "shared/pointerfile.h"

namespace recording {
namespace {

constexpr auto every = std::chrono::milliseconds(250);
// How long an ending waits for the writer to write out the rest: a reader that stopped reading
// (or a file system that stopped answering) must not keep the toy from ending.
constexpr auto grace = std::chrono::milliseconds(500);
// The most a pipe takes in one piece, so its reader never sees part of a line.
#ifdef PIPE_BUF
constexpr std::size_t wholewrite = PIPE_BUF;
#else
constexpr std::size_t wholewrite = 512;
#endif

// The file and what has gone into it. Only the writer thread touches the file, and never while
// holding `lock`, which guards the flags below it: whoever ends the process asks the writer for
// the rest and waits a little. The drawing thread takes neither.
struct LiveRecording {
    std::mutex lock;
    std::condition_variable wake;
    OutputFile file;
    std::vector<FrameReads> batch;
    std::string text;
    PointerFileText lines;
    // Whether the scene line went in when plan made the file.
    bool named = false;
    // Whether the file is open: a FIFO is only once a reader has come.
    bool opened = false;
    bool failed = false;
    bool ending = false;
    // All written and the file closed, or the recording stopped.
    bool done = false;
};
LiveRecording* session = nullptr;

// The file names the scene it was played in, so a recorder built with another C library
// replays the same frames. It is written as soon as the file is the toy's, so no recording is
// ever empty.

void say(const std::string& line) {
    std::fprintf(stderr, "verlet-toy: %s\n", line.c_str());
    std::fflush(stderr);
}

void stop(const std::string& error) {
    say(error + "; the recording stopped");
    sessionlog::stop();
    std::lock_guard<std::mutex> hold(session->lock);
    session->failed = true;
}

// Writes all of text: to a regular file in one write, which a kill cannot cut; to anything else
// in pieces of whole lines that a pipe takes whole. False after a failed write, said in one line.
bool writeall(const std::string& text) {
    int fd = fileno(session->file.stream());
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    long long before = regular ? outputplatform::position(fd) : -1;
    std::size_t wrote = 0;
    std::string why = "the write failed";
    while (wrote < text.size()) {
        std::size_t size = text.size() - wrote;
        if (!regular && size > wholewrite) {
            std::size_t end = text.rfind('\n', wrote + wholewrite - 1);
            size = end == std::string::npos || end < wrote ? wholewrite : end + 1 - wrote;
        }
        auto n = ::write(fd, text.data() + wrote, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) why = std::strerror(errno);
            break;
        }
        wrote += static_cast<std::size_t>(n);
    }
    if (wrote == text.size()) return true;
    // A full disk or the file size limit takes part of a line; a file that can be cut goes back
    // to the end of its last whole line, so what it holds still replays as it was played.
    std::size_t whole = wrote == 0 ? std::string::npos : text.rfind('\n', wrote - 1);
    whole = whole == std::string::npos ? 0 : whole + 1;
    if (before >= 0 && wrote != whole)
        outputplatform::cut(fd, before + static_cast<long long>(whole));
    stop("cannot write " + session->file.name() + ": " + why);
    return false;
}

// The writer: opens a FIFO once a reader comes, names the scene at once, then writes out what
// the kit has recorded every quarter of a second, as whole lines, so the file always reaches to
// within a quarter of a second of the session's end; until it is asked for the rest.
void writer() {
    LiveRecording& s = *session;
    quietpipe();
    std::string error;
    bool ok = !s.file.waiting() || s.file.waitforreader(error);
    if (!ok) stop(error);
    if (ok) {
        {
            std::lock_guard<std::mutex> hold(s.lock);
            s.opened = true;
        }
        // An old file is emptied only now, with its lock held and the window up, as '>' would.
        if (s.file.inplacefile() && !s.named) {
            int refused = outputplatform::cut(fileno(s.file.stream()), 0);
            ok = refused == 0;
            if (!ok) stop("cannot write " + s.file.name() + ": " + std::strerror(refused));
        }
        ok = ok && (s.named || writeall(sceneline(ownlibrary())));
    }
    for (;;) {
        bool last = false;
        {
            std::unique_lock<std::mutex> hold(s.lock);
            s.wake.wait_for(hold, every, [&] { return s.ending; });
            last = s.ending;
        }
        if (ok) {
            s.batch.clear();
            s.text.clear();
            int ended = sessionlog::take(s.batch);
            bool more = s.lines.add(s.batch, ended, s.text);
            ok = s.text.empty() || writeall(s.text);
            // What the toy records it must replay, so a file ends at the longest replay.
            if (ok && !more) {
                stop(s.file.name() + " holds a day of play, the longest replay");
                ok = false;
            }
        }
        if (!last) continue;
        if (ok && !s.file.finish(error)) {
            say(error);
            ok = false;
        }
        std::lock_guard<std::mutex> hold(s.lock);
        s.failed = !ok;
        s.done = true;
        s.wake.notify_all();
        return;
    }
}

// Asks the writer for the rest and gives it a moment. True when the whole recording was
// written; otherwise one line has said what was lost.
bool finishup() {
    static std::atomic<bool> begun{false};
    // The first ending speaks; another (a close during a signal's) waits for it to end the
    // process.
    if (begun.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    LiveRecording& s = *session;
    std::unique_lock<std::mutex> hold(s.lock);
    s.ending = true;
    s.wake.notify_all();
    if (s.wake.wait_for(hold, grace, [&] { return s.done; })) return !s.failed;
    say("cannot write " + s.file.name() + ": " +
        (s.opened ? "it took nothing more for half a second; the end of the recording is lost"
                  : "nothing opened it for reading; the recording is lost"));
    return false;
}

// The window is closing, or the display was lost: the rest goes out first, and status 1 says a
// recording was not written whole.
void closing() {
    if (!finishup()) std::_Exit(1);
}

}  // namespace

bool plan(const std::string& path, std::string& error) {
    session = new LiveRecording;
    if (!session->file.plan(path, error) || !session->file.checkfolder(error)) return false;
    session->file.writeinplace();
    // Opened now, so that whatever keeps it from being written (another recording's lock, a
    // running program's file) is said before the window opens; an old file is not emptied yet.
    if (!session->file.open(error)) return false;
    if (session->file.madenew()) {
        std::string line = sceneline(ownlibrary());
        auto wrote = ::write(fileno(session->file.stream()), line.data(), line.size());
        if (wrote != static_cast<decltype(wrote)>(line.size())) {
            error = "cannot write " + session->file.name() + ": " +
                    (wrote < 0 ? std::strerror(errno) : "the write failed");
            session->file.discard();
            return false;
        }
        session->named = true;
    }
    holdstops();
    return true;
}

void abandon() {
    session->file.discard();
}

void start() {
    sessionlog::start();
    kit::atclose(closing);
    takestops(finishup);
    std::thread(writer).detach();
}

}  // namespace recording
