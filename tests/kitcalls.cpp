/*
 * Passes the drawing, timing and input calls on to the kit's core, first writing most of them as
 * text to a list the test owns. That list and the pointer hook are globals that outlast a single
 * test, so a test must reset them before whatever they refer to is destroyed.
 */
#include "tests/kitcalls.h"

#include "kit/core.h"
#include "kit/graphics.h"
#include "kit/pointer.h"

namespace {

std::vector<std::string>* calls = nullptr;
std::function<void()> pointerhook;

// The separator is empty until one argument has been written, so 5, 6, 7 become "(5,6,7)" and no
// arguments give "()".
template <typename... Args>
void note(const char* name, Args... args) {
    if (!calls) return;
    std::string text = std::string(name) + "(";
    const char* sep = "";
    ((text += sep, text += std::to_string(args), sep = ","), ...);
    (void)sep;
    calls->push_back(text + ")");
}

// The read happens after the hook and is noted after it, as a hand moving just before it.
int read(const char* name, int (*pointer)()) {
    if (pointerhook) pointerhook();
    int v = pointer();
    note(name);
    return v;
}

}  // namespace

namespace kitcalls {

void log(std::vector<std::string>* log) {
    calls = log;
}

void onpointerread(std::function<void()> hook) {
    pointerhook = std::move(hook);
}

}  // namespace kitcalls

int initwindow(int width, int height, const char* title, int left, int top, bool dbflag,
               bool closeflag) {
    // Built by hand because note turns every argument into text with std::to_string, which takes
    // no strings. A null title is logged as empty but passed on as null; flags show as 0 or 1.
    if (calls)
        calls->push_back("initwindow(" + std::to_string(width) + "," + std::to_string(height) +
                         "," + (title ? title : "") + "," + std::to_string(left) + "," +
                         std::to_string(top) + "," + std::to_string(dbflag) + "," +
                         std::to_string(closeflag) + ")");
    return kit::open(width, height, title, left, top, closeflag);
}

void cleardevice() {
    note("cleardevice");
    kit::clear();
}

void line(int x1, int y1, int x2, int y2) {
    note("line", x1, y1, x2, y2);
    kit::line(x1, y1, x2, y2);
}

void circle(int x, int y, int radius) {
    note("circle", x, y, radius);
    kit::circle(x, y, radius);
}

void delay(int ms) {
    note("delay", ms);
    kit::endframe(ms);
}

int mousex() {
    return read("mousex", kit::pointerx);
}

int mousey() {
    return read("mousey", kit::pointery);
}

// Not noted: a frame never reads keys, so the frames' calls stay as they were.
int kbhit() {
    return kit::keyhit();
}

// Not noted either, so taking a key leaves the log unchanged.
int getch() {
    return kit::nextkey();
}
