/*
 * Draws one design, two rings joined by a rod on a rounded square, as pixels or as SVG text from
 * the same constants. For pixels, each pixel's centre is turned into design units and the signed
 * distances to the shapes are taken there. Scaled back to pixels, a distance becomes an 8-bit
 * coverage: the square's is the alpha, the nearest stroke's the grey level.
 */
#include "app/icon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The design, in units of a 256-unit square.
constexpr double box = 256;
constexpr double corner = 44;
constexpr double stroke = 20;
struct Ring {
    double x, y, r;
};
constexpr Ring big{84, 172, 56};
constexpr Ring small{178, 78, 38};

// The rod runs from rim to rim, so it never fills a small ring's hole.
struct Rod {
    double x0, y0, x1, y1;
};
// Steps from each centre towards the other by that ring's radius: dx = 94 and dy = -94 put the
// ends near (123.6, 132.4) and (151.1, 104.9).
Rod rod() {
    double dx = small.x - big.x, dy = small.y - big.y;
    double d = std::sqrt(dx * dx + dy * dy);
    return {big.x + dx * big.r / d, big.y + dy * big.r / d, small.x - dx * small.r / d,
            small.y - dy * small.r / d};
}

// Signed distances in units: negative inside the shape.
double ringdistance(const Ring& c, double x, double y, double width) {
    double dx = x - c.x, dy = y - c.y;
    return std::fabs(std::sqrt(dx * dx + dy * dy) - c.r) - width / 2;
}

double roddistance(const Rod& s, double x, double y, double width) {
    double ux = s.x1 - s.x0, uy = s.y1 - s.y0;
    double t = ((x - s.x0) * ux + (y - s.y0) * uy) / (ux * ux + uy * uy);
    // Beyond either end the nearest point is the end itself, so the rod's ends come out round.
    t = std::clamp(t, 0.0, 1.0);
    double dx = x - (s.x0 + t * ux), dy = y - (s.y0 + t * uy);
    return std::sqrt(dx * dx + dy * dy) - width / 2;
}

// Measures from an inner square of half side 84, then takes off the corner radius: the centre
// gives -84 - 44 = -128, and (0, 0) gives about 62.2 - 44 = 18.2, outside the rounded corner.
double squaredistance(double x, double y) {
    double qx = std::fabs(x - box / 2) - (box / 2 - corner);
    double qy = std::fabs(y - box / 2) - (box / 2 - corner);
    double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - corner;
}

// How much of a pixel a shape covers, from its distance in pixels at the pixel's centre.
std::uint32_t cover(double pixels) {
    // An edge through the pixel's centre gives 0.5, so 128; half a pixel further in or out gives
    // 255 or 0.
    double c = std::clamp(0.5 - pixels, 0.0, 1.0);
    return static_cast<std::uint32_t>(std::lround(c * 255));
}

}  // namespace

std::vector<std::uint32_t> drawicon(int size) {
    if (size <= 0) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const double unit = size / box;  // pixels per unit
    // At size 16 a pixel is 16 units, so a stroke of 20 would be 1.25 pixels wide; 24 is used
    // instead.
    const double width = std::max(stroke, 1.5 / unit);
    const Rod r = rod();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double u = (x + 0.5) / unit, v = (y + 0.5) / unit;
            double white =
                std::min({ringdistance(big, u, v, width), ringdistance(small, u, v, width),
                          roddistance(r, u, v, width)});
            std::uint32_t a = cover(squaredistance(u, v) * unit);
            std::uint32_t c = a ? cover(white * unit) : 0;
            pixels[static_cast<std::size_t>(y) * size + x] = a << 24 | c << 16 | c << 8 | c;
        }
    return pixels;
}

std::string iconsvg() {
    const Rod r = rod();
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                  "viewBox=\"0 0 256 256\">\n"
                  "  <title>verlet-toy</title>\n"
                  "  <rect width=\"256\" height=\"256\" rx=\"%g\" fill=\"#000\"/>\n"
                  "  <g fill=\"none\" stroke=\"#fff\" stroke-width=\"%g\">\n"
                  "    <circle cx=\"%g\" cy=\"%g\" r=\"%g\"/>\n"
                  "    <circle cx=\"%g\" cy=\"%g\" r=\"%g\"/>\n"
                  "    <line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n"
                  "  </g>\n"
                  "</svg>\n",
                  corner, stroke, big.x, big.y, big.r, small.x, small.y, small.r, r.x0, r.y0, r.x1,
                  r.y1);
    return text;
}
