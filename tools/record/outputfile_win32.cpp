// OutputFile on Windows: the same temporary beside the target, but the final rename must be
// told to replace an existing file, which rename() on Windows refuses.

#include "tools/record/outputfile.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string systemtext(DWORD code) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in text, hence the cast;
    // LocalFree releases it once the string has copied it.
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code with no message text still gives something to report, such as "Windows error 5" for
    // code 5.
    std::string s = n ? std::string(text, n) : "Windows error " + std::to_string(code);
    LocalFree(text);
    while (!s.empty() &&
           (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.'))
        s.pop_back();
    return s;
}

}  // namespace

OutputFile::~OutputFile() {
    // Closed before the delete, because Windows normally refuses to remove a file that is still
    // open.
    if (file) std::fclose(file);
    if (!temporary.empty()) DeleteFileA(temporary.c_str());
}

bool OutputFile::open(const std::string& target, std::string& error) {
    struct stat st;
    // A failed stat passes, since the target need not exist yet.
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = "cannot write " + target + ": it is a directory";
        return false;
    }
    // Beside the target, so the rename stays on one volume.
    std::size_t slash = target.find_last_of("/\\");
    // The slash stays in dir, so out/a.gif gives out/.a.gif.XXXXXX and a bare a.gif gives
    // .a.gif.XXXXXX.
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    // mkstemp overwrites the X's in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // MinGW's mkstemp opens in binary mode, which the image and trace bytes need.
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    // Recorded before fdopen, so the destructor removes the temporary even if that call fails.
    temporary = buffer.data();
    path = target;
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
    // The error flag must be read before fclose, which ends the stream's life.
    bool failed = std::ferror(file) != 0;
    // Closing flushes what is still buffered, so a full disk may show up only here.
    if (std::fclose(file) != 0) failed = true;
    file = nullptr;
    if (failed) {
        error = "writing " + path + " failed: " + std::strerror(errno);
        return false;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot write " + path + ": " + systemtext(GetLastError());
        return false;
    }
    // An empty name tells the destructor there is nothing left to delete.
    temporary.clear();
    return true;
}
