#include "app/page_requests.h"

#include <emscripten.h>

#include <mutex>
#include <string>
#include <string_view>

#include "kit/web/page.h"

namespace {

// The request waiting for the program's thread; the session file the page is handing over and
// the reason its last one was refused, which only the page's thread touches.
struct Requests {
    std::mutex lock;
    PageRequest waiting;
    PointerFileStream reading;
    std::string refused;
};
Requests requests;

// The request is taken at the next screen frame, so the program is woken for it.
void ask(PageRequest&& request) {
    {
        std::lock_guard<std::mutex> hold(requests.lock);
        requests.waiting = std::move(request);
    }
    kit::web::wake();
}

}  // namespace

bool takepagerequest(PageRequest& out) {
    std::lock_guard<std::mutex> hold(requests.lock);
    if (requests.waiting.kind == PageRequest::Kind::none) return false;
    out = std::move(requests.waiting);
    requests.waiting = PageRequest{};
    return true;
}

// The page is told in the animation frame that shows the frame the word speaks of.
void tellpage(const PageState& state) {
    int word = (state.paused ? 1 : 0) | (state.watching ? 2 : 0) | (state.ended ? 4 : 0) |
               (state.waiting ? 8 : 0);
    EM_ASM(
        {
            if (typeof verletSays == 'function') verletSays($0, $1, $2, $3);
        },
        word, state.second, state.seconds, state.pace);
}

// A session file the page was given, as its bytes in pieces, read as the toy and the recorder
// read a file: page_watch_begin, page_watch_piece for each piece while it gives 1, then
// page_watch_end, 1 when the program will watch it. A 0 from either, and page_refused says why.
extern "C" EMSCRIPTEN_KEEPALIVE void page_watch_begin() {
    requests.reading = PointerFileStream();
    requests.refused.clear();
}

extern "C" EMSCRIPTEN_KEEPALIVE int page_watch_piece(const char* bytes, int size) {
    if (size < 0) return 0;
    std::string_view piece(bytes, static_cast<std::size_t>(size));
    return requests.reading.add(piece, requests.refused) ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int page_watch_end() {
    PointerFileStream read = std::move(requests.reading);
    requests.reading = PointerFileStream();
    if (!read.end(requests.refused)) {
        // The page names the file before the reason: a line's fault reads on from there, the
        // whole file's after "it".
        if (requests.refused.compare(0, 5, "line ") != 0)
            requests.refused = "it " + requests.refused;
        return 0;
    }
    ask(PageRequest{PageRequest::Kind::watch, read.path(), 0});
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* page_refused() {
    return requests.refused.c_str();
}

// The pointer back: the live toy starts afresh.
extern "C" EMSCRIPTEN_KEEPALIVE void page_handback() {
    ask(PageRequest{PageRequest::Kind::handback, {}, 0});
}

// The timeline moved: the frame to show.
extern "C" EMSCRIPTEN_KEEPALIVE void page_seek(int frame) {
    ask(PageRequest{PageRequest::Kind::seek, {}, frame});
}

// The page's Play, or Enter: the live toy's frames begin, the pointer read where it is.
extern "C" EMSCRIPTEN_KEEPALIVE void page_begin() {
    ask(PageRequest{PageRequest::Kind::begin, {}, 0});
}
