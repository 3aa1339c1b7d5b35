#pragma once

// The temporary files the recorder has made and not yet renamed into place or removed. On
// SIGINT, SIGTERM, SIGHUP or SIGPIPE the handlers remove every one of them and then end the process
// by that same signal, so a stopped run leaves its folders as it found them and its parent sees the
// usual status. A signal the process started with ignored (nohup) stays ignored.
void removetemporariesonsignals();

// mkstemp, with the name remembered for the handlers; the signals wait meanwhile, so no
// temporary is ever made without being remembered. -1 with errno set when it failed.
int maketemporary(char* pattern);

// Forgets a name once its file was renamed or removed.
void forgettemporary(const char* name);
