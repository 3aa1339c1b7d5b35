#include "kit/headless.h"

#include <string>

#include "kit/canvas.h"
#include "kit/graphics.h"

namespace {

std::function<void(int)> onframe;
std::function<void()> onpointerread;
std::vector<std::string>* calls = nullptr;

template <typename... Args>
void note(const char* name, Args... args) {
    if (!calls) return;
    std::string text = std::string(name) + "(";
    const char* sep = "";
    ((text += sep, text += std::to_string(args), sep = ","), ...);
    (void)sep;
    calls->push_back(text + ")");
}

}  // namespace

void headless_setpointer(int x, int y) {
    kit::setpointer(x, y);
}
void headless_onpointerread(std::function<void()> hook) {
    onpointerread = std::move(hook);
}
void headless_onframe(std::function<void(int)> hook) {
    onframe = std::move(hook);
}
void headless_log(std::vector<std::string>* log) {
    calls = log;
}
const Framebuffer& headless_picture() {
    return *kit::picture();
}

int initwindow(int width, int height, const char* title, int left, int top, bool dbflag,
               bool closeflag) {
    if (calls)
        calls->push_back("initwindow(" + std::to_string(width) + "," + std::to_string(height) +
                         "," + title + "," + std::to_string(left) + "," + std::to_string(top) +
                         "," + std::to_string(dbflag) + "," + std::to_string(closeflag) + ")");
    kit::openpicture(width, height);
    return 0;
}

void cleardevice() {
    note("cleardevice");
    kit::drawclear();
}

void line(int x1, int y1, int x2, int y2) {
    note("line", x1, y1, x2, y2);
    kit::drawline(x1, y1, x2, y2);
}

void circle(int x, int y, int radius) {
    note("circle", x, y, radius);
    kit::drawcircle(x, y, radius);
}

void delay(int ms) {
    note("delay", ms);
    if (onframe) onframe(ms);
}

int mousex() {
    if (onpointerread) onpointerread();
    int x = kit::pointerx();
    note("mousex");
    return x;
}

int mousey() {
    if (onpointerread) onpointerread();
    int y = kit::pointery();
    note("mousey");
    return y;
}
