#include "kit/mergerects.h"

#include <algorithm>

namespace kit {

namespace {

long long area(const Rect& r) {
    return static_cast<long long>(r.width) * r.height;
}

Rect unite(const Rect& a, const Rect& b) {
    int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    int right = std::max(a.x + a.width, b.x + b.width);
    int bottom = std::max(a.y + a.height, b.y + b.height);
    return Rect{left, top, right - left, bottom - top};
}

}  // namespace

int mergerects(Rect* rects, int count, long long slack) {
    // The first `kept` rectangles can no longer be merged with one another; each next one
    // swallows what it can of them, and, grown, may then swallow more.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Rect r = rects[i];
        for (bool grew = true; grew;) {
            grew = false;
            for (int k = 0; k < kept; ++k) {
                Rect u = unite(rects[k], r);
                if (area(u) > area(rects[k]) + area(r) + slack) continue;
                r = u;
                rects[k] = rects[--kept];
                grew = true;
                break;
            }
        }
        rects[kept++] = r;
    }
    return kept;
}

}  // namespace kit
