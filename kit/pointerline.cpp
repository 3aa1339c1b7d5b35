#include "kit/pointerline.h"

namespace kit {

std::string pointerline(const FrameReads& r) {
    std::string line =
        std::to_string(r.frame) + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    if (r.x2 != r.x || r.y2 != r.y) line += " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
    return line + "\n";
}

void PointerFileText::add(const std::vector<FrameReads>& reads, int ended, std::string& text) {
    for (const FrameReads& r : reads) {
        text += pointerline(r);
        last = r;
        written = r.frame;
    }
    // Before the first frame is queued there are no reads to repeat.
    if (written < 0 || ended - 1 <= written) return;
    last.frame = ended - 1;
    text += pointerline(last);
    written = last.frame;
}

}  // namespace kit
