#pragma once

// How a recording hears of the endings other than the window's close, one file per platform
// (recordingstops_posix.cpp, recordingstops_win32.cpp): SIGINT, SIGTERM and SIGHUP, or on
// Windows the console's Ctrl-C and close.
namespace recording {

// Holds them, those not ignored at start-up, so that none ends the toy before the rest of the
// recording is out. Call before any other thread starts, so every thread holds them.
void holdstops();

// Takes them from now on: each calls `finish`, which writes out the rest, and then ends the
// program as it would have ended.
void takestops(bool (*finish)());

// For the writer's thread: a reader that went away fails its writes (EPIPE), said as any failed
// write, rather than end the toy without a word.
void quietpipe();

}  // namespace recording
