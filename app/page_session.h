#pragma once

// The page's save (web/index.html) takes the session the page plays from the program four times
// a second (page_session.cpp). The program's thread says where a session begins and where it
// stops being recorded; each takes its lock for a moment only. Restarts are in the session's record
// (app/sessionlog.h).

// A new session begins after the program has run `ran` frames: the save holds its frames alone,
// counted from 0, from the program's next frame on. The page learns of it by the session's number
// (page_sessionnumber), which moves on.
void startpagesession(int ran);
// The session stops being recorded, while the page watches a file: the save keeps what it held.
void stoppagesession();
