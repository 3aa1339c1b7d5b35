#include "kit/pointerline.h"

namespace kit {

std::string pointerline(const FrameReads& r) {
    std::string line =
        std::to_string(r.frame) + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    if (r.x2 != r.x || r.y2 != r.y) line += " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
    return line + "\n";
}

}  // namespace kit
