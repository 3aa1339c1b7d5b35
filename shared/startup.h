#pragma once

// What every program that writes files does first, before it opens anything:
// - A standard descriptor (0 to 2) that was closed at start-up is held on /dev/null, read-only,
//   so that no file or connection opened later takes its number: what was meant for standard
//   error would otherwise land in a recording or in the display's connection. Writing to it
//   fails, as writing to the closed descriptor would have.
// - A file size limit (ulimit -f) makes a write past it fail with "File too large", said and
//   handled as any failed write, rather than end the program without a word.
void startup();
