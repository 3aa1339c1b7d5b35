#pragma once

// The link's coder as plain C, text in and text out, for a program that has no C++ of its own
// to call it with (the page, through WebAssembly). Each result is allocated with malloc, for the
// caller to free; a failure is "error: " and one line.
#ifdef __cplusplus
extern "C" {
#endif

// The link on the page `page` of the session in a pointer file's text.
char* verlet_session_link(const char* text, const char* page);

// The session of a link (an address with its fragment, or the fragment alone) as a pointer
// file's text, which the pointer file's reader takes.
char* verlet_link_session(const char* link);

#ifdef __cplusplus
}
#endif
