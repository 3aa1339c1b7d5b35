#pragma once

#include <climits>
#include <string>
#include <string_view>

#include "app/pointerreplay.h"
#include "app/run.h"
#include "shared/pointerfile.h"

// A whole pointer file given as text, read as the recorder reads a file for the longest run
// (--frames 2147483647), so a file with no frame is read too; every error names its line.
inline bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    return readpointertext(text, INT_MAX, out, error);
}

// Where the pointer is at the start of frame `frame`: readsat's first reads.
inline Pointer pointerat(const PointerPath& path, int frame) {
    return readsat(path, frame).first;
}
