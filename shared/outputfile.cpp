#include "shared/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "shared/message.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>

#include "shared/systemtext.h"
#else
#include <sys/resource.h>
#include <sys/statvfs.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows paths take either slash, and "x:" names a drive.
const char* const separators = "/\\:";
const int newfile = _S_IREAD | _S_IWRITE;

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
#else
const char* const separators = "/";
const int newfile = 0666;

bool replace(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    reason = std::strerror(errno);
    return false;
}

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
#endif

}  // namespace

bool FileId::clashes(const FileId& other) const {
    if (device && other.device) return false;
    if (exists || other.exists)
        return exists && other.exists && dev == other.dev && ino == other.ino;
    return place == other.place;
}

FileId fileid(const std::string& path) {
    FileId id;
    std::error_code code;
#ifdef _WIN32
    // Files have no numbers here; the full name, in any case, tells them apart.
    fs::path full = fs::weakly_canonical(fs::absolute(path, code), code);
    id.place = code ? path : full.string();
    for (char& c : id.place)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    id.device = devicename(path);
#else
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return idof(st);
    fs::path p(path);
    fs::path dir = fs::canonical(p.parent_path().empty() ? "." : p.parent_path(), code);
    id.place = ((code ? p.parent_path() : dir) / p.filename()).string();
#endif
    return id;
}

OutputFile::~OutputFile() {
    if (file) std::fclose(file);
    if (!temporary.empty()) std::remove(temporary.c_str());
}

std::string OutputFile::name() const {
    return given == "-" ? "standard output" : shown(given);
}

bool OutputFile::fail(const std::string& reason, std::string& error) const {
    error = "cannot write " + name() + ": " + reason;
    return false;
}

bool OutputFile::plan(const std::string& path, std::string& error) {
    given = path;
    if (path == "-") descriptor = 1;
#ifdef _WIN32
    target = path;
    // A colon past the drive's would name a stream of a file, which a rename cannot make.
    if (path.rfind("\\\\", 0) != 0 && path.rfind("//", 0) != 0 &&
        path.find(':', 2) != std::string::npos)
        return fail(std::strerror(EINVAL), error);
    if (devicename(path)) {
        exists = true;
        targetid = fileid(path);
        return true;
    }
    if (descriptor >= 0) {
        targetid.place = "-";
        return true;
    }
#else
    std::string reason;
    if (descriptor < 0 && !follow(path, target, descriptor, reason)) return fail(reason, error);
    if (descriptor >= 0) {
        // Closed descriptors were taken by /dev/null, read-only, at start-up.
        struct stat st;
        int flags = fcntl(descriptor, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || fstat(descriptor, &st) != 0)
            return fail(std::strerror(EBADF), error);
        targetid = idof(st);
        return true;
    }
#endif
    struct stat st;
    exists = stat(target.c_str(), &st) == 0;
    regular = !exists || S_ISREG(st.st_mode);
#ifndef _WIN32
    fifo = exists && S_ISFIFO(st.st_mode);
#endif
    mode = exists ? st.st_mode & 07777 : 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("it is a directory", error);
    std::size_t slash = target.find_last_of(separators);
    folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    base = target.substr(slash + 1);
    long longest = 255;
#ifndef _WIN32
    longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest < 14) longest = 255;
#endif
    if (base.size() > static_cast<std::size_t>(longest) || target.size() >= PATH_MAX)
        return fail(std::strerror(ENAMETOOLONG), error);
    // A read-only file is refused, as a shell's '>' would refuse it.
    if (exists && regular && access(target.c_str(), W_OK) != 0)
        return fail(std::strerror(errno), error);
    targetid = fileid(target);
    return true;
}

bool OutputFile::room(unsigned long long& bytes) const {
#ifdef _WIN32
    (void)bytes;
    return false;
#else
    struct statvfs fs;
    if (descriptor >= 0) {
        // Standard output redirected to a file fills that file's disk; a pipe fills nothing.
        struct stat st;
        if (fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || fstatvfs(descriptor, &fs) != 0)
            return false;
    } else if ((exists && !regular) || statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0) {
        return false;
    }
    bytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    // No file grows past the size limit (ulimit -f), whatever the disk holds.
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        limit.rlim_cur < bytes)
        bytes = limit.rlim_cur;
    return true;
#endif
}

bool OutputFile::checkfolder(std::string& error) const {
    if (descriptor >= 0 || exists) return true;
#ifdef _WIN32
    // Windows' access takes no X_OK, and a folder there is searchable when it exists.
    const int wanted = W_OK;
#else
    const int wanted = W_OK | X_OK;
#endif
    if (access(folder.empty() ? "." : folder.c_str(), wanted) == 0) return true;
    return fail(std::strerror(errno), error);
}

std::string OutputFile::temporaryname(int n) const {
    std::string suffix = "." + std::to_string(getpid()) + "-" + std::to_string(n);
    return folder + "." + base.substr(0, 254 - suffix.size()) + suffix;
}

bool OutputFile::open(std::string& error) {
    int fd = -1;
    if (descriptor >= 0) {
        fd = dup(descriptor);
#ifdef _WIN32
        if (fd >= 0) _setmode(fd, _O_BINARY);
#endif
    } else if (exists && !regular) {
        int nowait = 0;
#ifndef _WIN32
        // A FIFO nobody reads would hold this thread until someone does.
        if (fifo && inplacewrite) nowait = O_NONBLOCK;
#endif
        fd = ::open(target.c_str(), O_WRONLY | nowait | O_NOCTTY | O_CLOEXEC | O_BINARY);
        if (fd < 0 && nowait && errno == ENXIO) {
            readerless = true;
            return true;
        }
#ifndef _WIN32
        // Written with ordinary writes from here on.
        if (fd >= 0 && nowait) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
    } else if (inplacewrite) {
        // Not emptied here: another program's lock must be seen first, and the caller empties it
        // only once it has something to write.
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | O_BINARY,
                    newfile);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_BINARY);
#ifndef _WIN32
        struct flock whole;
        std::memset(&whole, 0, sizeof whole);
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // A file system without locks takes the file unlocked, as editors do.
        if (fd >= 0 && fcntl(fd, F_SETLK, &whole) != 0 && errno != ENOLCK && errno != EINVAL) {
            int saved = errno;
            close(fd);
            if (made) unlink(target.c_str());
            made = false;
            if (saved == EACCES || saved == EAGAIN)
                return fail("another program is writing it (it is locked)", error);
            return fail(std::strerror(saved), error);
        }
#endif
    } else {
#ifdef O_TMPFILE
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return fail(std::strerror(errno), error);
#endif
        // Where there are no unnamed temporaries, a hidden one beside the target.
        for (int n = 0; fd < 0 && n < 100; ++n) {
            temporary = temporaryname(n);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY,
                        newfile);
            if (fd < 0 && errno != EEXIST) break;
        }
        if (fd < 0) temporary.clear();
#ifndef _WIN32
        if (fd >= 0 && exists && fchmod(fd, mode) != 0) errno = 0;
#endif
    }
    if (fd >= 0) file = fdopen(fd, "wb");
    if (file) return true;
    int saved = errno;
    if (fd >= 0) close(fd);
    return fail(std::strerror(saved), error);
}

bool OutputFile::waitforreader(std::string& error) {
    int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_BINARY);
    if (fd >= 0) file = fdopen(fd, "wb");
    if (file) return true;
    int saved = errno;
    if (fd >= 0) close(fd);
    return fail(std::strerror(saved), error);
}

void OutputFile::discard() {
    if (file) std::fclose(file);
    file = nullptr;
    if (made) std::remove(target.c_str());
    made = false;
}

bool OutputFile::finish(std::string& error) {
    if (!file) return true;
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (ok && straight()) {
        ok = std::fclose(file) == 0;
        file = nullptr;
        done = ok;
    }
    return ok || fail(errno ? std::strerror(errno) : "the write failed", error);
}

bool OutputFile::commit(std::string& error) {
    if (!file) return true;
    std::string reason;
#ifndef _WIN32
    // An unnamed temporary gets a hidden name in the folder first: a link never replaces a
    // file, a rename does. The caller holds the signals meanwhile.
    std::string from = "/proc/self/fd/" + std::to_string(fileno(file));
    for (int n = 0; temporary.empty() && n < 100; ++n) {
        std::string name = temporaryname(n);
        if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            temporary = name;
        else if (errno != EEXIST)
            return fail(std::strerror(errno), error);
    }
#endif
    bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!closed) return fail(std::strerror(errno), error);
    if (!replace(temporary, target, reason)) return fail(reason, error);
    temporary.clear();
    done = true;
    return true;
}
