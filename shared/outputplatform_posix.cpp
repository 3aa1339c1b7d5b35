#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "shared/outputplatform.h"

namespace fs = std::filesystem;

namespace outputplatform {

const char* const separators = "/";
const int newfilemode = 0666;
const int folderaccess = W_OK | X_OK;

namespace {

// The descriptor a path names when it is one of this process's own, as /dev/stdout, /dev/fd/1
// and /proc/self/fd/1 are. Their links lead to "pipe:[N]" or to a file that opening would start
// afresh, so the descriptor itself is what gets written.
int descriptorof(const std::string& path) {
    std::size_t slash = path.rfind('/');
    std::string base = path.substr(slash + 1);
    if (base.empty() || base.size() > 9 ||
        base.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    std::error_code code;
    fs::path dir = fs::canonical(slash == std::string::npos ? "."
                                 : slash == 0               ? "/"
                                                            : path.substr(0, slash),
                                 code);
    if (code || dir != fs::path("/proc/" + std::to_string(getpid()) + "/fd")) return -1;
    return std::stoi(base);
}

// The path with symbolic links at its end followed, so that a link stays a link and the file it
// names is the one replaced; a dangling link names the file to make.
bool follow(std::string path, std::string& out, int& descriptor, std::string& reason) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code code;
        descriptor = descriptorof(path);
        if (descriptor >= 0 || !fs::is_symlink(path, code)) {
            out = path;
            return true;
        }
        fs::path link = fs::read_symlink(path, code);
        if (code) {
            reason = code.message();
            return false;
        }
        path = (link.is_absolute() ? link : fs::path(path).parent_path() / link).string();
    }
    reason = std::strerror(ELOOP);
    return false;
}

FileId idof(const struct stat& st) {
    FileId id;
    id.exists = true;
    id.device = S_ISCHR(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

struct flock wholefile(short type) {
    struct flock whole;
    std::memset(&whole, 0, sizeof whole);
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    return whole;
}

}  // namespace

bool locate(const std::string& path, Place& place, std::string& reason) {
    if (path == "-") {
        place.descriptor = 1;
    } else if (!follow(path, place.target, place.descriptor, reason)) {
        return false;
    }
    if (place.descriptor < 0) return true;
    // Closed descriptors were taken by /dev/null, read-only, at start-up.
    struct stat st;
    int flags = fcntl(place.descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || fstat(place.descriptor, &st) != 0) {
        reason = std::strerror(EBADF);
        return false;
    }
    place.id = idof(st);
    return true;
}

long longestname(const std::string& folder) {
    long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest < 14 ? 255 : longest;
}

bool room(int descriptor, const std::string& folder, unsigned long long& bytes) {
    struct statvfs fs;
    if (descriptor >= 0) {
        // Standard output redirected to a file fills that file's disk; a pipe fills nothing.
        struct stat st;
        if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || fstatvfs(descriptor, &fs) != 0)
            return false;
    } else if (statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) {
        return false;
    }
    bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    // No file grows past the size limit (ulimit -f), whatever the disk holds.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < bytes)
        bytes = limit.rlim_cur;
    return true;
}

int duplicate(int descriptor) {
    return dup(descriptor);
}

int openstraight(const std::string& target, bool nowait, bool& readerless) {
    // A FIFO nobody reads would hold this thread until someone does.
    int fd = ::open(target.c_str(), O_WRONLY | (nowait ? O_NONBLOCK : 0) | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && nowait && errno == ENXIO) {
        readerless = true;
        return -1;
    }
    // Written with ordinary writes from here on.
    if (fd >= 0 && nowait) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

int lockwhole(int fd) {
    struct flock whole = wholefile(F_WRLCK);
    // A file system without locks takes the file unlocked, as editors do.
    if (fcntl(fd, F_SETLK, &whole) == 0 || errno == ENOLCK || errno == EINVAL) return 0;
    return errno;
}

bool lockedelsewhere(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Asking needs a descriptor of either kind; this process holds no lock that closing it
    // could drop.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct flock whole = wholefile(F_WRLCK);
    bool locked = fcntl(fd, F_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
    close(fd);
    return locked;
}

bool replaceable(const std::string& path, const std::string& folder) {
    struct stat file, dir;
    if (lstat(path.c_str(), &file) != 0 || stat(folder.empty() ? "." : folder.c_str(), &dir) != 0)
        return true;
    if (!(dir.st_mode & S_ISVTX)) return true;
    // Root may replace any file; so may a process with CAP_FOWNER, which this cannot tell, and
    // whose rename then fails at the end as it did before this check.
    uid_t me = geteuid();
    return me == 0 || me == file.st_uid || me == dir.st_uid;
}

int openunnamed(const std::string& folder, std::string& reason) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        reason = std::strerror(errno);
#endif
    return fd;
}

int nameunnamed(int fd, const std::string& name) {
    std::string from = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

void keepmode(int fd, mode_t mode) {
    if (fchmod(fd, mode) != 0) errno = 0;
}

bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

long long position(int fd) {
    return lseek(fd, 0, SEEK_CUR);
}

int cut(int fd, long long size) {
    return ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
}

}  // namespace outputplatform

FileId fileid(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return outputplatform::idof(st);
    FileId id;
    std::error_code code;
    fs::path p(path);
    fs::path dir = fs::canonical(p.parent_path().empty() ? "." : p.parent_path(), code);
    id.place = ((code ? p.parent_path() : dir) / p.filename()).string();
    return id;
}
