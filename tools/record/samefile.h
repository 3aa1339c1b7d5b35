#pragma once

#include <string>

// Whether two paths name one file: the same file when both exist, otherwise the same name once
// links and dots are resolved (ignoring case on Windows, as its names do).
bool samefile(const std::string& a, const std::string& b);
