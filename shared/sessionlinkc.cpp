/*
 * Turns pointer file text into a link and back, handing each result or error line out as a malloc
 * copy.
 */
#include "shared/sessionlinkc.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "shared/sessionlink.h"

namespace {

// The size + 1 takes the closing null along; when malloc fails the caller gets null.
char* copied(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

// A null page means defaultpage; a null text is read as empty.
char* verlet_session_link(const char* text, const char* page) {
    PointerPath path;
    std::string link, error;
    if (!readpointertext(text ? text : "", 0, path, error) ||
        !sessionlink(path, page ? page : defaultpage, link, error))
        return copied("error: " + error);
    return copied(link);
}

char* verlet_link_session(const char* link) {
    std::string text, error;
    PointerPath path;
    // Read through the reader too, so that what comes back is a session the reader takes.
    if (!linktext(link ? link : "", text, error) || !readpointertext(text, 0, path, error))
        return copied("error: " + error);
    // Returns linktext's own lines; path served only as the check.
    return copied(text);
}
