#pragma once

#include <string>

// The open window's title, changed while the program runs: to say what it is doing without
// drawing on the picture. From the program's thread; with no window open, or a back end that
// shows no title, nothing happens.
namespace kit {

void settitle(const std::string& title);

}  // namespace kit
