#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shared/pointerfile.h"

// A session as a link: the page's address with the whole session after its '#', which no server
// is sent. The fragment is "vt" and the format's number, a dot, the scene's library, a dot, then
// the session range coded and written in the 64 characters an address carries as they are:
//
//     http://127.0.0.1:8000/#vt1.glibc.2gH4...
//
// The coding follows how a hand moves a pointer: each frame that changed is told by the frames
// since the last one, the move from the last reads less the move before it, and whether the
// frame's later reads gave its first ones; restarts and the session's last frame are marks
// among them. The models learn as they go, so a steady hand, a pause and a long rest each cost
// little. A check of 16 bits closes it, so a link cut short or mistyped is refused, not played.

// The format this program writes and the newest it reads.
constexpr int linkformat = 1;

// The page's address when none is named: where make web serves it.
constexpr const char* defaultpage = "http://127.0.0.1:8000/";

// The longest link read: Chromium's longest address, far beyond an hour of play.
constexpr std::size_t longestlink = 2 * 1024 * 1024;
// The longest session a link holds, an hour of play, so that what a link decodes to stays a few
// megabytes whatever it claims; a longer session is shared as its file.
constexpr int longestlinkplay = 360000;

// The fragment of a session, without its '#'. False with one line of error text for a session
// no link can hold: a frame past an hour of play (longestlinkplay) or reads outside the window.
bool sessionfragment(const PointerPath& path, std::string& fragment, std::string& error);

// The page's address with the session's fragment; a fragment the address already had goes.
bool sessionlink(const PointerPath& path, std::string_view page, std::string& link,
                 std::string& error);

// Whether a name given where a session is read is a link rather than a file: an address
// ("https://...", "file://..."), a fragment with its '#', or a fragment alone, "vt" and digits
// and a dot. A file whose name looks like that is named with a folder, as ./vt1.txt.
bool islink(std::string_view name);

// The session of a link (an address with a fragment, "#..." or the fragment alone) as the lines
// of a pointer file, SCENE line first, so that the pointer file's reader judges it as it judges
// a file. False with one line of error text for a link of no session, of a newer format,
// damaged or cut short, or longer than longestlink; the text then means nothing.
bool linktext(std::string_view link, std::string& text, std::string& error);

// The session of a link read as readpointerfile reads a file for a run of `frames` frames (0:
// to the session's last frame).
bool readlink(std::string_view link, int frames, PointerPath& out, std::string& error);

// A session from where a program is told to read one: a link (see islink) or a pointer file,
// for a run of `frames` frames (0: to the session's last frame), each read as readlink and
// readpointerfile read them.
bool readsession(const std::string& name, int frames, PointerPath& out, std::string& error);
