#pragma once

#include <cstdio>

#include "app/scene.h"

// The trace: a CSV of every circle's position as drawn, one row per circle per frame.
class TraceWriter {
public:
    // Writes the header "frame,circle,x,y".
    explicit TraceWriter(std::FILE* out);
    // The rows of one frame; call it after frame() returned.
    void add(int frame, const Circles& circles);

private:
    std::FILE* out;
};
