#include "tools/record/outputfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Windows paths take either slash.
const char* const separators = "/\\";

std::string systemtext(DWORD code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string s = n ? std::string(text, n) : "Windows error " + std::to_string(code);
    LocalFree(text);
    while (!s.empty() &&
           (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

// rename() on Windows refuses to replace an existing file; MoveFileEx is told to.
bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemtext(GetLastError());
    return false;
}
#else
const char* const separators = "/";

bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}
#endif

}  // namespace

OutputFile::~OutputFile() {
    if (file) std::fclose(file);
    if (!temporary.empty()) std::remove(temporary.c_str());
}

bool OutputFile::open(const std::string& target, std::string& error) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + target + ": it is a directory";
        return false;
    }
    // Hidden and beside the target, so the rename stays on one file system.
    std::size_t slash = target.find_last_of(separators);
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // MinGW's mkstemp opens in binary mode too, which the image and trace bytes need.
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    temporary = buffer.data();
    path = target;
#ifndef _WIN32
    // mkstemp makes the file private; the output gets the usual permissions instead.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
#endif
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
    std::string reason;
    if (!replace(temporary, path, reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    temporary.clear();
    return true;
}
