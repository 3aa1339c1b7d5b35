#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/run.h"
#include "tools/record/growingsession.h"

// The page's saving: the recorder's pointer file reader, replay and GIF writer in a worker of the
// page's own (web/gifworker.js drives it). The page hands it the session's pointer file as it
// grows; the worker follows the session a GIF's length behind, and a GIF then costs the same
// whenever it is asked for.
namespace {

// The frames a GIF covers: the last 10 seconds of 10 ms frames.
constexpr int lastframes = 1000;

// What the page holds of one maker.
struct Maker {
    GrowingSession session{lastframes};
    std::string error;
    char* gif = nullptr;
    std::size_t size = 0;
    std::string pointerfile;
};

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE Maker* gif_open() {
    if (openwindow() != 0) return nullptr;
    return new (std::nothrow) Maker;
}

// The next piece of the pointer file; 0 when it is not a pointer file's (gif_error says why).
EMSCRIPTEN_KEEPALIVE int gif_add(Maker* m, const char* text) {
    return m->session.add(text, m->error) ? 1 : 0;
}

// Follows a session that has run `frames` frames.
EMSCRIPTEN_KEEPALIVE void gif_follow(Maker* m, int frames) {
    m->session.follow(frames);
}

// Makes the GIF of the last 10 seconds of a session of `frames` frames; gif_data and gif_size
// then hold it until the next call. 0 when it could not be made (gif_error says why).
EMSCRIPTEN_KEEPALIVE int gif_make(Maker* m, int frames) {
    std::free(m->gif);
    m->gif = nullptr;
    m->size = 0;
    std::FILE* out = open_memstream(&m->gif, &m->size);
    if (!out) {
        m->error = "out of memory";
        return 0;
    }
    bool ok = m->session.write(frames, out, m->error);
    if (std::fclose(out) != 0 && ok) {
        m->error = "out of memory";
        ok = false;
    }
    return ok ? 1 : 0;
}

// The pointer file of the first `frames` frames, what went back left out, until the next call.
EMSCRIPTEN_KEEPALIVE const char* gif_pointerfile(Maker* m, int frames) {
    m->pointerfile = m->session.pointerfile(frames);
    return m->pointerfile.c_str();
}

// The pointer file of a session of `frames` frames as it was played, until the next call.
EMSCRIPTEN_KEEPALIVE const char* gif_asplayed(Maker* m, int frames) {
    m->pointerfile = m->session.asplayed(frames);
    return m->pointerfile.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* gif_data(Maker* m) {
    return m->gif;
}

EMSCRIPTEN_KEEPALIVE int gif_size(Maker* m) {
    return static_cast<int>(m->size);
}

EMSCRIPTEN_KEEPALIVE const char* gif_error(Maker* m) {
    return m->error.c_str();
}

}  // extern "C"

// The worker calls the functions above; main has nothing to do.
int main() {
    return 0;
}
