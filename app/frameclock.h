#pragma once

// How many of the toy's frames are due at each of a screen's frames, when the screen's clock
// drives the toy: 100 a second from the time elapsed, whatever the screen's rate. A frame is
// due every 10 ms from the clock's first look, which has one due at once; the time left over
// carries to the next look. A screen's frames come late now and then: a short stall catches up
// at most `catchup` frames and drops the rest of its time, and a long gap (a hidden tab, a
// machine asleep) goes on as from a first look, with no catch-up at all.
class FrameClock {
public:
    // The length of one frame, in the clock's milliseconds.
    static constexpr double frame = 10;
    // The most frames one look runs: a stall's time beyond them is dropped.
    static constexpr int catchup = 5;
    // A gap this long or longer is a pause of the whole page, not a stall.
    static constexpr double asleep = 1000;

    // The frames due at time `now` (milliseconds on any clock that never goes back), counted
    // as played, `persecond` of them a second (the player's pace). A time that is not a number,
    // or one before the last look, has none due. A new pace counts from the look it comes at:
    // its first frame is due a frame of it later, and a faster pace catches up as many more.
    int due(double now, int persecond = 100);

private:
    bool started = false;
    double last = 0;
    // Where frame 0 of the current run was due, and the frames counted due since.
    double origin = 0;
    long long counted = 0;
    int pace = 100;
};
