#include "tools/record/trace.h"

TraceWriter::TraceWriter(std::FILE* out) : out(out) {
    std::fputs("frame,circle,x,y\n", out);
}

// After frame(), prevpos is exactly where each circle was drawn: the integration step moved the
// drawn position into prevpos, and the wall clamps and the steering phase only touch pos.
// Seventeen significant digits give back the same double when read with strtod.
void TraceWriter::add(int frame, const Circles& circles) {
    for (int k = 0; k < size; ++k) {
        Vector drawn = circles[k].getprevpos();
        std::fprintf(out, "%d,%d,%.17g,%.17g\n", frame, k, drawn.getx(), drawn.gety());
    }
}
