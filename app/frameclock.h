#pragma once

// How many of the toy's frames are due at each of a screen's frames, when the screen's clock
// drives the toy: 100 a second from the time elapsed, whatever the screen's rate. A frame is
// due every 10 ms from the clock's first look, which has one due at once; the time left over
// carries to the next look. A screen's frames come late now and then: a short stall catches up
// at most `catchup` frames and drops the rest of its time, and a long gap (a hidden tab, a
// machine asleep) goes on as from a first look, with no catch-up at all.
//
// A picture that stands still needs no screen frames: once it has not changed for `settle` ms
// and nothing came from the page, the clock asks to look again from a coarse timer every `tick`
// ms instead, and runs the frames due then, all of them; a change of the picture or anything
// heard from the page brings the screen frames back at once.
class FrameClock {
public:
    // The length of one frame, in the clock's milliseconds.
    static constexpr double frame = 10;
    // The most frames one look runs: a stall's time beyond them is dropped.
    static constexpr int catchup = 5;
    // A gap this long or longer is a pause of the whole page, not a stall.
    static constexpr double asleep = 1000;
    // How long the picture stands still before the clock leaves the screen's frames, and the
    // timer's interval from then on, in milliseconds.
    static constexpr double settle = 1000;
    static constexpr int tick = 100;

    // The frames due at time `now` (milliseconds on any clock that never goes back), counted
    // as played, `persecond` of them a second (the player's pace). A time that is not a number,
    // or one before the last look, has none due. A new pace counts from the look it comes at:
    // its first frame is due a frame of it later, and a faster pace catches up as many more.
    int due(double now, int persecond = 100);

    // When to look next, after the look at `now` has shown its frames: 0 at the next screen
    // frame, else that many milliseconds later (`tick`). `changed`: the look changed the
    // picture; `heard`: the page heard the pointer, a key, a request or its own return to the
    // screen since the look before.
    int next(double now, bool changed, bool heard);

private:
    bool started = false;
    double last = 0;
    // Where frame 0 of the current run was due, and the frames counted due since.
    double origin = 0;
    long long counted = 0;
    int pace = 100;
    // When the picture last changed or the page was last heard (the first look counts), whether
    // a look has asked when to look next, and whether the last one asked for the timer.
    double stirred = 0;
    bool asked = false;
    bool ticking = false;
};
