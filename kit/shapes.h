#pragma once

#include <cstddef>
#include <vector>

// The shapes drawn on the picture since its last clear, in the order they came: what a view at a
// scale that is not a whole number draws again in its own pixels, so a stroke keeps one width
// all the way round (kit/scaling.h). A frame of the toy is twenty-odd shapes; a program that
// never clears would grow the list without end, so past `most` it is given up and the view
// scales the picture's pixels instead.
namespace kit {

struct Shape {
    // A line from (x1, y1) to (x2, y2), both ends included; a circle's centre is (x1, y1), its
    // radius x2.
    int x1, y1, x2, y2;
    bool circle;
};

class Shapes {
public:
    static constexpr std::size_t most = 4096;

    void clear() {
        all.clear();
        over = false;
    }
    void line(int x1, int y1, int x2, int y2) { add(Shape{x1, y1, x2, y2, false}); }
    void circle(int x, int y, int radius) { add(Shape{x, y, radius, 0, true}); }

    const std::vector<Shape>& list() const { return all; }
    // More shapes came since the last clear than the list keeps.
    bool overflowed() const { return over; }

private:
    void add(const Shape& s) {
        if (over) return;
        if (all.size() == most) {
            over = true;
            all.clear();
            return;
        }
        all.push_back(s);
    }

    std::vector<Shape> all;
    bool over = false;
};

}  // namespace kit
