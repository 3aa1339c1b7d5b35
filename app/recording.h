#pragma once

#include <string>

// verlet-toy --record FILE: every frame's pointer reads go to FILE as a pointer file while the
// toy runs, for verlet-toy-record --pointer to replay.
//
// A writer thread of its own takes the session's record (app/sessionlog.h) every quarter of a
// second and writes whole lines, so the drawing thread never waits on a disk and a kill loses at
// most that quarter. Closing the window, a lost display, SIGINT, SIGTERM and SIGHUP write out the
// rest first and then end the program as they would have; a writer that cannot get the rest out
// within half a second (a reader that stopped reading) is given up with one line. FILE follows
// the recorder's output rules (shared/outputfile.h), except that a regular file is written
// in place, so what was written so far is under FILE's own name even after SIGKILL, and is
// locked, so two recordings never mix in one file.
namespace recording {

// Checks and opens FILE before the window opens: the options and the path (a directory, a
// read-only or busy file, one another program has locked, too many links, a name too long are
// refused); an old file is left as it was for now. Also holds SIGINT, SIGTERM and SIGHUP, those
// not ignored, for a thread of its own, so call it before any other thread starts. False with one
// line of error text.
bool plan(const std::string& path, std::string& error);

// The window did not open: a file made by plan goes again, an old one stays as it was.
void abandon();

// Starts the record and the writer, once the window is up; the writer empties an old file and
// names the scene at once.
void start();

}  // namespace recording
