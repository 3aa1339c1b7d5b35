#pragma once

#include <string>

#include "kit/readlog.h"

namespace kit {

// One frame's reads as a line of a pointer file, with its newline: "FRAME X Y" when the second
// reads gave what the first did, else "FRAME X Y X2 Y2". The toy's recording and the page's
// download both write it, so both make the one format the recorder reads.
std::string pointerline(const FrameReads& reads);

}  // namespace kit
