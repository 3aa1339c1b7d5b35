#pragma once

#include <string>

// Reads a decimal int with an optional leading minus and nothing else around it; false on
// junk, an empty string or a value beyond int's range.
bool parseint(const std::string& text, int& out);

// The text quoted for an error message, cut short so a line of junk stays one readable line.
std::string quoted(const std::string& text);
