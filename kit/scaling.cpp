#include "kit/scaling.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kit {
namespace {

// The part of the area one drawing may write: [x0, x1) x [y0, y1).
struct Box {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    Box cut(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// A double as an int within [lo, hi]: a place far off the area never overflows an int.
int within(double v, int lo, int hi) {
    if (!(v > lo)) return lo;
    if (!(v < hi)) return hi;
    return static_cast<int>(v);
}

// Paints the strokes of one view: every pixel whose centre lies in a shape's stroke, within
// the box.
class Strokes {
public:
    Strokes(const View& v, std::uint32_t* area, int stride, const Box& box, std::uint32_t white)
        : view(v), out(area), rows(stride), in(box), ink(white), half(strokewidth(v.scale) / 2.0) {}

    void circle(int px, int py, int radius) {
        if (radius < 0) return;
        if (radius == 0) return dot(px, py);
        const double cx = x(px), cy = y(py), r = radius * view.scale;
        const double outer = r + half, inner = std::max(0.0, r - half);
        // The ring: centres at a distance in [inner, outer) from the circle's centre.
        const int first = within(std::floor(cy - outer), in.y0, in.y1);
        const int last = within(std::ceil(cy + outer), in.y0, in.y1);
        for (int row = first; row < last; ++row) {
            double dy = row + 0.5 - cy, dy2 = dy * dy;
            if (dy2 >= outer * outer) continue;
            double a = std::sqrt(outer * outer - dy2);
            if (dy2 >= inner * inner) {
                span(row, cx - a, cx + a);
                continue;
            }
            double b = std::sqrt(inner * inner - dy2);
            span(row, cx - a, cx - b);
            span(row, cx + b, cx + a);
        }
    }

    // A stroke from centre to centre, its ends squared off half a stroke beyond them, as the
    // picture's line covers both its end pixels.
    void line(int px1, int py1, int px2, int py2) {
        const double ax = x(px1), ay = y(py1), bx = x(px2), by = y(py2);
        const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
        if (length == 0) return dot(px1, py1);
        // Along the line and across it.
        const double ux = dx / length, uy = dy / length, nx = -uy, ny = ux;
        const double reach = half * (std::fabs(ux) + std::fabs(uy));
        const int first = within(std::floor(std::min(ay, by) - reach), in.y0, in.y1);
        const int last = within(std::ceil(std::max(ay, by) + reach), in.y0, in.y1);
        for (int row = first; row < last; ++row) {
            const double py = row + 0.5 - ay;
            double lo = in.x0 - 1.0, hi = in.x1 + 1.0;
            // Each bound as a * (X - ax) + k in [from, to), for the pixel centre X.
            bool any = narrow(nx, ny * py, -half, half, ax, lo, hi) &&
                       narrow(ux, uy * py, -half, length + half, ax, lo, hi);
            if (any) span(row, lo, hi);
        }
    }

private:
    double x(int px) const { return view.left + (px + 0.5) * view.scale; }
    double y(int py) const { return view.top + (py + 0.5) * view.scale; }

    // The square of one stroke's width on a pixel's centre: a circle of radius 0, or a line
    // whose ends meet.
    void dot(int px, int py) {
        const double cx = x(px), cy = y(py);
        const int first = within(std::ceil(cy - half - 0.5), in.y0, in.y1);
        const int last = within(std::ceil(cy + half - 0.5), in.y0, in.y1);
        for (int row = first; row < last; ++row) span(row, cx - half, cx + half);
    }

    // Narrows [lo, hi) of X to where a * (X - origin) + k lies in [from, to); false when no X
    // does.
    static bool narrow(double a, double k, double from, double to, double origin, double& lo,
                       double& hi) {
        if (std::fabs(a) < 1e-12) return k >= from && k < to;
        double p = (from - k) / a + origin, q = (to - k) / a + origin;
        if (a < 0) std::swap(p, q);
        lo = std::max(lo, p);
        hi = std::min(hi, q);
        return lo < hi;
    }

    // The pixels of a row whose centres lie in [from, to).
    void span(int row, double from, double to) {
        int a = within(std::ceil(from - 0.5), in.x0, in.x1);
        int b = within(std::ceil(to - 0.5), in.x0, in.x1);
        if (a < b)
            std::fill(out + static_cast<std::size_t>(row) * rows + a,
                      out + static_cast<std::size_t>(row) * rows + b, ink);
    }

    const View& view;
    std::uint32_t* out;
    int rows;
    Box in;
    std::uint32_t ink;
    double half;
};

void fill(std::uint32_t* area, int stride, const Box& b, std::uint32_t value) {
    if (b.empty()) return;
    for (int row = b.y0; row < b.y1; ++row)
        std::fill(area + static_cast<std::size_t>(row) * stride + b.x0,
                  area + static_cast<std::size_t>(row) * stride + b.x1, value);
}

}  // namespace

View fitview(int width, int height, int across, int down) {
    if (width <= 0 || height <= 0) return View{0, 0, 0, across, down};
    int scale = std::min(across / width, down / height);
    if (scale < 1) return View{0, 0, 0, across, down};
    return View{static_cast<double>(scale),
                (across - width * scale) / 2,
                (down - height * scale) / 2,
                across,
                down,
                width * scale,
                height * scale};
}

View fillview(int width, int height, int across, int down) {
    if (width <= 0 || height <= 0 || across <= 0 || down <= 0) return View{0, 0, 0, across, down};
    // The side that limits is shown whole; the other in proportion, rounded down.
    long long w = width, h = height, a = across, d = down;
    bool wide = a * h <= d * w;
    int shownw = wide ? across : static_cast<int>(w * d / h);
    int shownh = wide ? static_cast<int>(h * a / w) : down;
    double scale = wide ? static_cast<double>(across) / width : static_cast<double>(down) / height;
    return View{scale, (across - shownw) / 2, (down - shownh) / 2, across, down, shownw, shownh};
}

int strokewidth(double scale) {
    if (!(scale > 1)) return 1;
    return within(std::round(scale), 1, 1 << 16);
}

Rect View::onarea(const Rect& r) const {
    if (int s = whole()) return {left + r.x * s, top + r.y * s, r.width * s, r.height * s};
    // A stroke strays from its picture pixels' squares by less than a pixel of the picture and
    // half a stroke; the margin covers both, so a shape that moved leaves nothing behind.
    const int pad = within(std::ceil(scale), 0, 1 << 16) + strokewidth(scale) + 1;
    int x0 = within(std::floor(left + r.x * scale) - pad, 0, across);
    int y0 = within(std::floor(top + r.y * scale) - pad, 0, down);
    int x1 = within(std::ceil(left + (r.x + r.width) * scale) + pad, 0, across);
    int y1 = within(std::ceil(top + (r.y + r.height) * scale) + pad, 0, down);
    return {x0, y0, x1 - x0, y1 - y0};
}

// A row of the rectangle is scaled once and copied to the scale's other rows.
void scalerect(const std::uint32_t* pixels, int width, const Rect& r, const View& view,
               std::uint32_t* area, std::uint32_t orbits) {
    const int s = view.whole();
    const auto rowlength = static_cast<std::size_t>(r.width) * s;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width + r.x;
        std::uint32_t* row = area + static_cast<std::size_t>(view.top + y * s) * view.across +
                             view.left + static_cast<std::size_t>(r.x) * s;
        for (int x = 0; x < r.width; ++x) std::fill_n(row + x * s, s, from[x] | orbits);
        for (int k = 1; k < s; ++k)
            std::copy_n(row, rowlength, row + static_cast<std::size_t>(k) * view.across);
    }
}

void drawview(const Shapes& shapes, const std::uint32_t* pixels, int width, int height,
              const View& view, std::uint32_t* area, int stride, const Rect& clip,
              const Inks& inks) {
    const Box box = Box{clip.x, clip.y, clip.x + clip.width, clip.y + clip.height}.cut(
        {0, 0, view.across, view.down});
    if (box.empty() || !(view.scale > 0)) return;
    const int shownw = view.shownwidth ? view.shownwidth : width * view.whole();
    const int shownh = view.shownheight ? view.shownheight : height * view.whole();
    const Box place{view.left, view.top, view.left + shownw, view.top + shownh};
    // The wall: a stroke's width around the picture, where the margins leave room for it.
    const int t = strokewidth(view.scale);
    const Box wall{place.x0 - t, place.y0 - t, place.x1 + t, place.y1 + t};
    fill(area, stride, box, inks.black);
    fill(area, stride, box.cut(wall), inks.wall);
    const Box picture = box.cut(place);
    fill(area, stride, picture, inks.black);
    if (picture.empty()) return;
    if (shapes.overflowed()) {
        for (int row = picture.y0; row < picture.y1; ++row) {
            int py = std::min(view.picturey(row), height - 1);
            for (int col = picture.x0; col < picture.x1; ++col) {
                int px = std::min(view.picturex(col), width - 1);
                bool lit = px >= 0 && py >= 0 && pixels[static_cast<std::size_t>(py) * width + px];
                area[static_cast<std::size_t>(row) * stride + col] = lit ? inks.white : inks.black;
            }
        }
        return;
    }
    Strokes strokes(view, area, stride, picture, inks.white);
    for (const Shape& s : shapes.list()) {
        if (s.circle)
            strokes.circle(s.x1, s.y1, s.x2);
        else
            strokes.line(s.x1, s.y1, s.x2, s.y2);
    }
}

}  // namespace kit
