#include "tools/record/samefile.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace {

std::string resolved(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char buffer[PATH_MAX];
    if (!realpath(dir.c_str(), buffer)) return path;
    return std::string(buffer) + "/" + base;
}

}  // namespace

bool samefile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return resolved(a) == resolved(b);
}
