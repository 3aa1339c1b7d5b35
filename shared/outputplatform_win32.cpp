#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "shared/outputplatform.h"
#include "shared/systemtext.h"

namespace fs = std::filesystem;

namespace outputplatform {

// Windows paths take either slash, and "x:" names a drive.
const char* const separators = "/\\:";
const int newfilemode = _S_IREAD | _S_IWRITE;
// Windows' access takes no X_OK, and a folder there is searchable when it exists.
const int folderaccess = 2;

namespace {

// NUL, CON, COM1 and the like name devices in every folder and with any extension; so does a
// path under \\.\. They are written straight, as a temporary could never be renamed onto them.
bool devicename(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
    std::size_t slash = path.find_last_of(separators);
    std::string stem = path.substr(slash + 1);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* d : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (stem == d) return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool locate(const std::string& path, Place& place, std::string& reason) {
    place.target = path;
    // A colon past the drive's would name a stream of a file, which a rename cannot make.
    if (path.rfind("\\\\", 0) != 0 && path.rfind("//", 0) != 0 &&
        path.find(':', 2) != std::string::npos) {
        reason = std::strerror(EINVAL);
        return false;
    }
    if (path == "-") {
        place.descriptor = 1;
        place.id.place = "-";
    } else if (devicename(path)) {
        place.device = true;
        place.id = fileid(path);
    }
    return true;
}

long longestname(const std::string&) {
    return 255;
}

bool room(int, const std::string&, unsigned long long&) {
    return false;
}

int duplicate(int descriptor) {
    int fd = dup(descriptor);
    if (fd >= 0) _setmode(fd, _O_BINARY);
    return fd;
}

int openstraight(const std::string& target, bool, bool&) {
    return ::open(target.c_str(), O_WRONLY | O_BINARY);
}

// Windows keeps no advisory locks; a file open elsewhere is refused by its sharing instead.
int lockwhole(int) {
    return 0;
}

bool lockedelsewhere(const std::string&) {
    return false;
}

bool replaceable(const std::string&, const std::string&) {
    return true;
}

int openunnamed(const std::string&, std::string&) {
    return -1;
}

int nameunnamed(int, const std::string&) {
    return ENOSYS;
}

void keepmode(int, mode_t) {}

// rename() on Windows refuses to replace an existing file; MoveFileEx is told to.
bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemclause(GetLastError());
    return false;
}

long long position(int fd) {
    return _lseeki64(fd, 0, SEEK_CUR);
}

int cut(int fd, long long size) {
    return _chsize_s(fd, size);
}

}  // namespace outputplatform

FileId fileid(const std::string& path) {
    // Files have no numbers here; the full name, in any case, tells them apart.
    FileId id;
    std::error_code code;
    fs::path full = fs::weakly_canonical(fs::absolute(path, code), code);
    id.place = code ? path : full.string();
    for (char& c : id.place)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    id.device = outputplatform::devicename(path);
    return id;
}
