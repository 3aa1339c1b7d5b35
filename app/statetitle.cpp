/*
 * Words the window's title from the replayed file's name and the player's state, and calls the kit
 * only when the text changes.
 */
#include "app/statetitle.h"

#include <utility>

#include "app/scene.h"
#include "kit/title.h"

namespace {

// The file's name without the folders before it, on either kind of system.
std::string filename(const std::string& path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// shown starts as the title openwindow gives, so live play that is not paused sets nothing at
// first.
StateTitle::StateTitle(std::string replaying) : file(filename(replaying)), shown(windowtitle) {}

std::string StateTitle::text(bool paused, bool ended) const {
    std::string title = windowtitle;
    if (file.empty()) return paused ? title + " \u2014 paused" : title;
    // The end is told before a pause, so a paused replay at its end shows only the end.
    if (ended) return title + " \u2014 the end of " + file;
    return title + " \u2014 replaying " + file + (paused ? ", paused" : "");
}

void StateTitle::show(bool paused, bool ended) {
    std::string title = text(paused, ended);
    if (title == shown) return;
    shown = std::move(title);
    kit::settitle(shown);
}
