#pragma once

#include <string>
#include <string_view>

// Outside text (a path, an argument, a word of a pointer file) as a message shows it: control
// characters escaped as \t, \n, \r or \xHH, and so is a byte that is no part of a UTF-8
// character; the C1 controls, the byte order mark and the bidirectional formatting characters
// as \uHHHH. So every message stays one line, nothing in a file name can move the terminal's
// cursor, and no invisible character hides or reorders what is shown.
std::string shown(std::string_view text);

// The text shown and cut short, so a line of junk stays one readable line.
std::string cut(std::string_view text);

// The same in single quotes.
std::string inquotes(std::string_view text);
