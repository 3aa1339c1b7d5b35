// What Windows itself says about the toy, for the Wine tests.
//   wine_probe window TITLE   waits for the top-level window TITLE and prints its outer corner,
//                             its client area in screen coordinates, its frame style and its
//                             window class
//   wine_probe radius         prints circle 0's radius as this C library's rand() places it

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/scene.h"

namespace {

int window(const char* title) {
    HWND hwnd = nullptr;
    // The first Wine start in a prefix is slow; the test's own timeout bounds this.
    for (int i = 0; i < 1200 && !hwnd; ++i) {
        hwnd = FindWindowA(nullptr, title);
        if (!hwnd) Sleep(100);
    }
    if (!hwnd) {
        std::fprintf(stderr, "no window titled \"%s\"\n", title);
        return 1;
    }
    RECT outer;
    RECT client;
    POINT origin{0, 0};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    ClientToScreen(hwnd, &origin);
    LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    std::printf("outer %ld %ld\n", outer.left, outer.top);
    std::printf("client %ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left,
                client.bottom - client.top);
    std::printf("caption %d sysmenu %d minimize %d maximize %d sizing %d\n",
                (style & WS_CAPTION) == WS_CAPTION, (style & WS_SYSMENU) != 0,
                (style & WS_MINIMIZEBOX) != 0, (style & WS_MAXIMIZEBOX) != 0,
                (style & WS_THICKFRAME) != 0);
    char name[256] = "";
    GetClassNameA(hwnd, name, sizeof name);
    std::printf("class %s\n", name);
    return 0;
}

int radius() {
    Circles circles = makecircles();
    place(circles);
    std::printf("%d\n", static_cast<int>(circles[0].getr()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "window") == 0) return window(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "radius") == 0) return radius();
    std::fprintf(stderr, "usage: wine_probe window TITLE | wine_probe radius\n");
    return 2;
}
