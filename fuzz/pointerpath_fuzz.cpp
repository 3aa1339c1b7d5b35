/*
 * Feeds the fuzzer's bytes to parsepointerpath and aborts through FUZZ_CHECK when the outcome
 * breaks a rule. A refused text goes to checkerror, which tests the shape of the message, and the
 * run ends there. An accepted one goes through checkpath, then is rebuilt as text from its scene,
 * restarts and steps, parsed a second time and compared.
 */
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/sessioncursor.h"
#include "fuzz/check.h"
#include "shared/pointerfile.h"
#include "tests/pointertext.h"

// Any text as a pointer file: the parser either says which line is wrong or gives steps the
// recorder can use as they are, and writing those steps out and reading them back gives the
// same steps and restarts, in the lines the toy writes.

namespace {

bool digit(char c) {
    return c >= '0' && c <= '9';
}

void checkerror(const std::string& error) {
    FUZZ_CHECK(error.compare(0, 5, "line ") == 0, "an error names its line");
    std::size_t i = 5;
    FUZZ_CHECK(i < error.size() && digit(error[i]) && error[i] != '0', "a line number from 1");
    while (i < error.size() && digit(error[i])) ++i;
    FUZZ_CHECK(error.compare(i, 2, ": ") == 0, "the line number is followed by a colon");
}

void checkpath(const PointerPath& path) {
    int last = 0;
    for (const FrameReads& s : path.steps) {
        FUZZ_CHECK(s.frame >= 0 && s.frame >= last, "frames start at 0 and never decrease");
        FUZZ_CHECK(s.x >= 0 && s.x < 800 && s.y >= 0 && s.y < 600, "steps lie in the window");
        FUZZ_CHECK(s.x2 >= 0 && s.x2 < 800 && s.y2 >= 0 && s.y2 < 600, "later reads too");
        last = s.frame;
    }
    // Starting at -1 lets a restart at frame 0 pass, while the strict comparison refuses a
    // duplicate.
    int before = -1;
    for (int frame : path.restarts) {
        FUZZ_CHECK(frame > before, "restarts from 0, increasing, each once");
        FUZZ_CHECK(frame <= path.lastframe, "a restart's frame is one the file named");
        before = frame;
    }
    // Asks before, at and just after the steps; the added 1 is dropped when last is INT_MAX, since
    // the sum would overflow.
    for (int frame : {-1, 0, 1, last, last + (last < INT_MAX), INT_MAX}) {
        FramePointer r = readsat(path, frame);
        FUZZ_CHECK(r.first.x >= 0 && r.first.x < 800 && r.first.y >= 0 && r.first.y < 600 &&
                       r.then.x >= 0 && r.then.x < 800 && r.then.y >= 0 && r.then.y < 600,
                   "readsat stays in the window");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The explicit size keeps zero bytes inside the text.
    std::string text(reinterpret_cast<const char*>(data), size);
    PointerPath path;
    std::string error;
    if (!parsepointerpath(text, path, error)) {
        checkerror(error);
        // path was empty before the call, so a step left here was stored before the error was
        // found.
        FUZZ_CHECK(path.steps.empty() && path.restarts.empty(),
                   "a failed parse leaves the path alone");
        return 0;
    }
    checkpath(path);
    std::string again = sceneline(path.scene);
    // Each restart before the steps of its frame and later ones, as the toy writes them.
    std::size_t next = 0;
    // With restarts 3 and 7 and steps at 3 and 5, this writes RESTART 3, step 3, step 5; RESTART 7
    // is left for the loop below.
    for (const FrameReads& s : path.steps) {
        for (; next < path.restarts.size() && path.restarts[next] <= s.frame; ++next)
            again += "RESTART " + std::to_string(path.restarts[next]) + "\n";
        again += pointerline(s);
    }
    for (; next < path.restarts.size(); ++next)
        again += "RESTART " + std::to_string(path.restarts[next]) + "\n";
    PointerPath reread;
    FUZZ_CHECK(parsepointerpath(again, reread, error), "the steps written out read back");
    FUZZ_CHECK(reread.scene == path.scene, "the same scene read back");
    FUZZ_CHECK(reread.steps.size() == path.steps.size(), "as many steps read back");
    FUZZ_CHECK(reread.restarts == path.restarts, "the same restarts read back");
    // The sizes were checked equal above, so i is in range for both.
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const FrameReads& a = path.steps[i];
        const FrameReads& b = reread.steps[i];
        FUZZ_CHECK(a.frame == b.frame && a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2,
                   "the same steps read back");
    }
    return 0;
}
