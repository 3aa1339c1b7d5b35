#include "tools/record/outputfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/systemtext.h"
#include "tools/record/message.h"
#include "tools/record/temporaries.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <climits>
#endif
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {

#ifdef _WIN32
// Windows paths take either slash.
const char* const separators = "/\\";

// rename() on Windows refuses to replace an existing file; MoveFileEx is told to.
bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = systemclause(GetLastError());
    return false;
}

// NUL, CON, COM1 and the like name devices in every folder and with any extension; so does a
// path under \\.\. They are written straight, as a temporary could never be renamed onto them.
bool devicename(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
    std::size_t slash = path.find_last_of("/\\:");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string stem = base.substr(0, base.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (stem == d) return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}
#else
const char* const separators = "/";

bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

// The path with symbolic links at its end followed, so that a link stays a link and the file it
// names is the one replaced; a dangling link names the file to make.
bool followlinks(std::string path, std::string& out, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> buffer(PATH_MAX);
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) {
            reason = std::strerror(errno);
            return false;
        }
        std::string link(buffer.data(), static_cast<std::size_t>(n));
        std::size_t slash = path.rfind('/');
        if (link.empty() || link[0] != '/')
            link = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + link;
        path = link;
    }
    reason = std::strerror(ELOOP);
    return false;
}

// What rename() would refuse at the end of the run, found before it: another user's file in a
// sticky folder such as /tmp, and a file marked immutable or append-only.
bool renameallowed(const std::string& dir, const std::string& target, const struct stat& st,
                   std::string& reason) {
    struct stat folder;
    uid_t me = geteuid();
    if (me != 0 && st.st_uid != me && stat(dir.empty() ? "." : dir.c_str(), &folder) == 0 &&
        (folder.st_mode & S_ISVTX) && folder.st_uid != me) {
        reason = std::string(std::strerror(EPERM)) +
                 " (another user's file in a folder where only owners may replace files)";
        return false;
    }
#ifdef __linux__
    int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        int flags = 0;
        bool fixed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
        close(fd);
        if (fixed) {
            reason = std::string(std::strerror(EPERM)) + " (the file is immutable or append-only)";
            return false;
        }
    }
#else
    (void)target;
#endif
    return true;
}

// The permission bits of the file replaced, and its owner and group where this process may
// set them; a new file gets the usual permissions instead of mkstemp's private ones.
void keepmode(int fd, bool existed, const struct stat& st) {
    if (!existed) {
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fd, 0666 & ~mask) != 0) errno = 0;
        return;
    }
    // Owner first: changing it would clear set-id bits set before.
    if (st.st_uid != geteuid() || st.st_gid != getegid())
        if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid))
            errno = 0;
    if (fchmod(fd, st.st_mode & 07777) != 0) errno = 0;
}
#endif

// The longest name a folder takes; a temporary's own name must fit in it too.
std::size_t longestname(const std::string& dir) {
#ifdef _WIN32
    (void)dir;
    return 255;
#else
    long n = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    return n > 16 ? static_cast<std::size_t>(n) : 255;
#endif
}

}  // namespace

OutputFile::~OutputFile() {
    if (file && !standardoutput) std::fclose(file);
    if (!temporary.empty()) {
        std::remove(temporary.c_str());
        forgettemporary(temporary.c_str());
    }
}

std::string OutputFile::name() const {
    return given == "-" ? "standard output" : shown(given);
}

bool OutputFile::open(const std::string& path, std::string& error) {
    given = path;
    if (path == "-") {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        file = stdout;
        standardoutput = true;
        return true;
    }
    auto fail = [&](const std::string& reason) {
        error = "cannot write " + name() + ": " + reason;
        return false;
    };
    // The descriptor becomes the stream, or is closed again.
    auto stream = [&](int fd) {
        file = fdopen(fd, "wb");
        if (file) return true;
        int saved = errno;
        close(fd);
        return fail(std::strerror(saved));
    };
#ifdef _WIN32
    target = path;
    if (devicename(path)) {
        file = std::fopen(path.c_str(), "wb");
        return file ? true : fail(std::strerror(errno));
    }
#else
    std::string reason;
    if (!followlinks(path, target, reason)) return fail(reason);
#endif
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("it is a directory");
#ifndef _WIN32
    if (exists && !S_ISREG(st.st_mode)) {
        int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return fail(std::strerror(errno));
        return stream(fd);
    }
#endif

    // Hidden and beside the target, so the rename stays on one file system; the target's name
    // is cut short where the whole would not fit the folder's longest name.
    std::size_t slash = target.find_last_of(separators);
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string suffix = ".XXXXXX";
    std::size_t room = longestname(dir) - 1 - suffix.size();
    std::string name = dir + "." + base.substr(0, room) + suffix;
#ifndef _WIN32
    if (exists && !renameallowed(dir, target, st, reason)) return fail(reason);
#endif
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    // MinGW's mkstemp opens in binary mode too, which the image and trace bytes need.
    int fd = maketemporary(buffer.data());
    if (fd < 0) return fail(std::strerror(errno));
    temporary = buffer.data();
#ifndef _WIN32
    keepmode(fd, exists, st);
#endif
    return stream(fd);
}

bool OutputFile::finish(std::string& error) {
    if (!file) return true;
    errno = 0;
    bool failed = std::fflush(file) != 0 || std::ferror(file) != 0;
    int saved = errno;
    if (!standardoutput && std::fclose(file) != 0 && !failed) {
        failed = true;
        saved = errno;
    }
    file = nullptr;
    if (failed) {
        error =
            "cannot write " + name() + ": " + (saved ? std::strerror(saved) : "the write failed");
        return false;
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (temporary.empty()) return true;
    std::string reason;
    if (!replace(temporary, target, reason)) {
        error = "cannot write " + name() + ": " + reason;
        return false;
    }
    forgettemporary(temporary.c_str());
    temporary.clear();
    return true;
}
