#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/check.h"
#include "tools/record/pointerpath.h"

// Any text as a pointer file: the parser either says which line is wrong or gives steps the
// recorder can use as they are, and writing those steps out and reading them back gives the
// same steps.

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
    for (const PointerStep& s : path.steps) {
        FUZZ_CHECK(s.frame >= 0 && s.frame >= last, "frames start at 0 and never decrease");
        FUZZ_CHECK(s.x >= 0 && s.x < 800 && s.y >= 0 && s.y < 600, "steps lie in the window");
        last = s.frame;
    }
    for (int frame : {-1, 0, 1, last, last + (last < INT_MAX), INT_MAX}) {
        Pointer p = pointerat(path, frame);
        FUZZ_CHECK(p.x >= 0 && p.x < 800 && p.y >= 0 && p.y < 600, "pointerat stays in the window");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    PointerPath path;
    std::string error;
    if (!parsepointerpath(text, path, error)) {
        checkerror(error);
        FUZZ_CHECK(path.steps.empty(), "a failed parse leaves the path alone");
        return 0;
    }
    checkpath(path);
    std::string again;
    for (const PointerStep& s : path.steps)
        again +=
            std::to_string(s.frame) + " " + std::to_string(s.x) + "\t" + std::to_string(s.y) + "\n";
    PointerPath reread;
    FUZZ_CHECK(parsepointerpath(again, reread, error), "the steps written out read back");
    FUZZ_CHECK(reread.steps.size() == path.steps.size(), "as many steps read back");
    for (std::size_t i = 0; i < path.steps.size(); ++i) {
        const PointerStep& a = path.steps[i];
        const PointerStep& b = reread.steps[i];
        FUZZ_CHECK(a.frame == b.frame && a.x == b.x && a.y == b.y, "the same steps read back");
    }
    return 0;
}
