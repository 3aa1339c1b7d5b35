#include "tools/record/outputfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

OutputFile::~OutputFile() {
    if (file) std::fclose(file);
    if (!temporary.empty()) unlink(temporary.c_str());
}

bool OutputFile::open(const std::string& target, std::string& error) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + target + ": it is a directory";
        return false;
    }
    // Hidden and beside the target, so the rename stays on one file system.
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    temporary = buffer.data();
    path = target;
    // mkstemp makes the file private; the output gets the usual permissions instead.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    file = fdopen(fd, "wb");
    if (!file) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (!file) {
        error = "cannot write " + path + ": it was never opened";
        return false;
    }
    bool failed = std::ferror(file) != 0;
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (failed) {
        error = "writing " + path + " failed: " + std::strerror(errno);
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    temporary.clear();
    return true;
}
