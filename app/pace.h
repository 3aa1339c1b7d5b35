#pragma once

// How fast a player's frames come, as the frames due each second: the toy's own 100 (a frame and
// its 10 ms pause), or halved or doubled from there, from a quarter to four times. The step never
// changes, so neither does any frame: a slower pace waits longer between frames, and a faster one
// runs more frames a pause and shows the last of them.
class Pace {
public:
    // Frames due each second: 25, 50, 100, 200 or 400.
    int persecond() const;
    // Halves or doubles the pace; false, the pace as it was, at either end.
    bool slower();
    bool faster();

    // The window's way of keeping it, with each shown frame's own 10 ms pause: frames run for
    // each shown one (the others for their motion alone), and the milliseconds waited between
    // frames on top of that pause.
    int framesperpause() const;
    int extrawait() const;

private:
    // The toy's own pace.
    int index = 2;
};
