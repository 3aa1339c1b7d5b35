#pragma once

#include <string>
#include <vector>

#include "kit/readlog.h"

namespace kit {

// One frame's reads as a line of a pointer file, with its newline: "FRAME X Y" when the second
// reads gave what the first did, else "FRAME X Y X2 Y2". A program's recording and the page's
// download both write it, so both make the one format the recorder reads.
std::string pointerline(const FrameReads& reads);

// A pointer file made from the kit's record as it is taken (kit::takereads), batch by batch:
// each queued frame's line and, when frames have ended since the last line with the pointer at
// rest, a line for the last of them with the same reads. The file then always reaches the
// session's last frame so far, so the recorder's default run (to the file's last frame) ends on
// the frame the window showed last.
class PointerFileText {
public:
    // Appends to `text` the lines for one take: the frames it queued and the frames ended.
    void add(const std::vector<FrameReads>& reads, int ended, std::string& text);

private:
    FrameReads last;
    // The highest frame a line has named so far; -1 before the first.
    int written = -1;
};

}  // namespace kit
