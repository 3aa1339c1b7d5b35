#pragma once

#include <cstddef>

#include "app/framepointer.h"
#include "shared/pointerfile.h"

// A session's frames one by one, as its pointer file describes them: what each frame's reads of
// the pointer give, and whether the scene starts over just before it. Its path may still be
// growing (the page's save reads a session while it is being played); it must outlive the
// cursor, and frames it does not name yet read as its last step says. A path that went back
// (a BACK line) since the cursor last looked is read anew from where the cursor stands.
class SessionCursor {
public:
    explicit SessionCursor(const PointerPath& path) : path(&path) {}
    // Over a session that names no frame.
    SessionCursor();

    // One frame of the session.
    struct Frame {
        int number;
        FramePointer reads;
        // The scene starts over just before it: at frame 0, and where a RESTART line says.
        bool restart;
    };

    // The next frame, and on to the one after.
    Frame next();
    // The number of the next frame.
    int frame() const { return at; }
    // Goes to frame `frame` (0 or more), so that next gives it.
    void seek(int frame);
    // Whether every frame the session names has been given.
    bool ended() const { return at > path->lastframe; }
    const PointerPath& session() const { return *path; }

private:
    const PointerPath* path;
    int at = 0;
    // The steps and restarts before frame `at`.
    std::size_t step = 0;
    std::size_t restart = 0;
    // The path's BACK lines when the cursor last placed itself.
    std::size_t backs = 0;
};

// What frame `frame`'s reads of the pointer give in a session: those of the last step at or
// before it, or 0, 0 (a pointer that has not moved yet) before the first step.
FramePointer readsat(const PointerPath& path, int frame);
