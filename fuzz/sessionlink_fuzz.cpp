#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "shared/sessionlink.h"
#include "tests/pointertext.h"

// Any text as a link, and any text as a session made a link: a link either gives one line of
// error or a session the pointer file's reader takes, whose own link reads back to it; and every
// session the reader takes is written as a link that reads back to the same session.

namespace {

void checksame(const PointerPath& a, const PointerPath& b) {
    FUZZ_CHECK(a.scene == b.scene, "the same scene read back");
    FUZZ_CHECK(a.lastframe == b.lastframe, "the same last frame read back");
    FUZZ_CHECK(a.restarts == b.restarts, "the same restarts read back");
    FUZZ_CHECK(a.steps.size() == b.steps.size(), "as many steps read back");
    for (std::size_t i = 0; i < a.steps.size(); ++i) {
        const FrameReads &s = a.steps[i], &t = b.steps[i];
        FUZZ_CHECK(s.frame == t.frame && s.x == t.x && s.y == t.y && s.x2 == t.x2 && s.y2 == t.y2,
                   "the same steps read back");
    }
}

void checkroundtrip(const PointerPath& path) {
    std::string link, error;
    if (!sessionlink(path, defaultpage, link, error)) {
        // Only a session past what a link holds, or one that names no frame, is refused.
        FUZZ_CHECK(path.lastframe >= longestlinkplay || path.lastframe < 0,
                   "every session a file holds has a link");
        return;
    }
    PointerPath back;
    FUZZ_CHECK(readlink(link, 0, back, error), "a link written reads back");
    checksame(path, back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    PointerPath path;
    if (data[0] & 1) {
        // The rest as a pointer file.
        if (parsepointerpath(text, path, error)) checkroundtrip(path);
        return 0;
    }
    // The rest as a fragment, after the head of a link of this format.
    std::string link = (data[0] & 2) ? text : "vt1.glibc." + text;
    if (!readlink(link, 0, path, error)) {
        FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos,
                   "a link refused says why on one line");
        return 0;
    }
    checkroundtrip(path);
    return 0;
}
