#pragma once

#include <string>
#include <string_view>

#include "app/pointerreplay.h"
#include "app/run.h"
#include "shared/pointerfile.h"

// A whole pointer file given as text, read line by line as the recorder reads a file; errors as
// PointerFileReader::add gives them.
inline bool parsepointerpath(const std::string& text, PointerPath& out, std::string& error) {
    PointerFileReader reader;
    std::string_view rest = text;
    for (;;) {
        std::size_t end = rest.find('\n');
        if (!reader.add(rest.substr(0, end), error)) return false;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    out = reader.path();
    return true;
}

// Where the pointer is at the start of frame `frame`: readsat's first reads.
inline Pointer pointerat(const PointerPath& path, int frame) {
    return readsat(path, frame).first;
}
