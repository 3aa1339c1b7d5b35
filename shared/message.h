#pragma once

#include <string>
#include <string_view>

// Outside text (a path, an argument, a word of a pointer file) as a message shows it: control
// characters escaped as \t, \n, \r or \xHH, so that every message stays one line and nothing in
// a file name can move the terminal's cursor.
std::string shown(std::string_view text);

// The text shown and cut short, so a line of junk stays one readable line.
std::string cut(std::string_view text);

// The same in single quotes.
std::string inquotes(std::string_view text);
