#pragma once

#include <string>

// Whether two paths name one file: the same inode when both exist, otherwise the same name in
// the same directory once links and dots in the directory are resolved.
bool samefile(const std::string& a, const std::string& b);
