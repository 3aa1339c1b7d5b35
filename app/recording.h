#pragma once

#include <string>

// verlet-toy --record FILE: every frame's pointer reads go to FILE as a pointer file while the
// toy runs, for verlet-toy-record --pointer to replay.
//
// A writer thread of its own takes the kit's record of reads (kit/readlog.h) every quarter of a
// second and writes whole lines, so the drawing thread never waits on a disk and a kill loses at
// most that quarter. Closing the window, SIGINT, SIGTERM and SIGHUP write out the rest first and
// then end the program as they would have. FILE follows the recorder's output rules
// (shared/outputfile.h), except that a regular file is written in place, so what was
// written so far is under FILE's own name even after SIGKILL.
namespace recording {

// Checks FILE before the window opens: the options and the path (a directory, a read-only file,
// two many links, a name too long are refused). Also holds SIGINT, SIGTERM and SIGHUP for the
// writer thread, so call it before any other thread starts. False with one line of error text.
bool plan(const std::string& path, std::string& error);

// Opens FILE and starts the record and the writer, once the window is up, so a toy that never
// got a window leaves an existing file alone. False with one line of error text.
bool start(std::string& error);

}  // namespace recording
