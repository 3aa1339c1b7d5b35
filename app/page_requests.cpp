#include "app/page_requests.h"

#include <emscripten.h>

#include <mutex>
#include <string>
#include <string_view>

#include "kit/keys.h"
#include "kit/readlog.h"

namespace {

// The request waiting for the program's thread, and the reason the page's last file was refused,
// which only the page's thread touches.
struct Requests {
    std::mutex lock;
    PageRequest waiting;
    std::string refused;
};
Requests requests;

void ask(PageRequest&& request) {
    {
        std::lock_guard<std::mutex> hold(requests.lock);
        requests.waiting = std::move(request);
    }
    kit::pressspecial(pagewakecode);
}

// Reads a whole session file as the recorder reads one with no --frames: a file that names no
// frame, or a frame past an hour of play, is refused too. False with the reason.
bool readsession(std::string_view text, PointerPath& path, std::string& error) {
    PointerFileReader reader;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() > longestline) {
            error = "line " + std::to_string(reader.lines() + 1) + ": longer than " +
                    std::to_string(longestline) + " bytes";
            return false;
        }
        if (!reader.add(line, error)) return false;
        if (reader.path().lastframe >= longestplay) {
            error = "line " + std::to_string(reader.lines()) + ": past an hour of play";
            return false;
        }
    }
    if (reader.path().lastframe < 0) {
        error = "it names no frame";
        return false;
    }
    path = reader.path();
    return true;
}

}  // namespace

bool takepagerequest(PageRequest& out) {
    std::lock_guard<std::mutex> hold(requests.lock);
    if (requests.waiting.kind == PageRequest::Kind::none) return false;
    out = std::move(requests.waiting);
    requests.waiting = PageRequest{};
    return true;
}

// The page says it once the canvas shows the frame it speaks of: a frame reaches the canvas only
// at one of the page's next animation frames, while the word would come at once, so the end of a
// watched file would be said over its second-last frame. A frame that changed nothing may
// leave the count one behind, which a few animation frames bound; a later word replaces one
// still waiting, from either program of the page.
void tellpage(const PageState& state) {
    int word = (state.paused ? 1 : 0) | (state.watching ? 2 : 0) | (state.ended ? 4 : 0);
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            if (typeof verletSays != 'function') return;
            var told = {};
            verletSays.told = told;
            var shown = Module['kitFrames'];
            var left = 10;
            (function say() {
                if (verletSays.told != told) return;
                if (!shown || shown() >= $1 || --left < 0)
                    verletSays($0);
                else
                    requestAnimationFrame(say);
            })();
        },
        word, kit::framesended());
}

// A session file the page was given, as text: 1 when the program will watch it, else 0 and
// page_refused says why.
extern "C" EMSCRIPTEN_KEEPALIVE int page_watch(const char* text) {
    PageRequest request{PageRequest::Kind::watch, {}};
    if (!readsession(text, request.path, requests.refused)) return 0;
    ask(std::move(request));
    return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* page_refused() {
    return requests.refused.c_str();
}

// The pointer back: the live toy starts afresh.
extern "C" EMSCRIPTEN_KEEPALIVE void page_handback() {
    ask(PageRequest{PageRequest::Kind::handback, {}});
}
