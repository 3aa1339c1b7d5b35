// Lists the windows a user sees on an X display: every mapped top-level window, one line each,
// its class (the program Wine made it for) and its title.
//
//   wine_xwindows        prints "CLASS<TAB>TITLE" lines; status 1 without a display

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
            XClassHint hint{};
            char* title = nullptr;
            XGetClassHint(d, children[i], &hint);
            XFetchName(d, children[i], &title);
            std::printf("%s\t%s\n", hint.res_class ? hint.res_class : "", title ? title : "");
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
            if (title) XFree(title);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(d);
    return 0;
}
