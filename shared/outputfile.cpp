/*
 * Carries one output from a path to a finished file. plan sorts the path into a descriptor, a
 * device or FIFO, or a regular file, and the fields it sets decide which branch open takes. Bytes
 * then go through the stdio stream; finish flushes them and closes an output written straight,
 * while one going through a temporary stays open until commit names it, closes it and renames it
 * over the target. So the order is plan, open, writes, finish, commit. The destructor clears up
 * whatever an early exit leaves.
 */
#include "shared/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "shared/message.h"
#include "shared/outputplatform.h"

namespace op = outputplatform;

namespace {

const char* const lockedreason = "another program is writing it (it is locked)";

}  // namespace

// A temporary name still set here means commit never completed its rename, so that file is
// removed. An unnamed temporary has no name to remove and vanishes when its descriptor closes.
OutputFile::~OutputFile() {
    if (file) std::fclose(file);
    if (!temporary.empty()) std::remove(temporary.c_str());
}

std::string OutputFile::name() const {
    return given == "-" ? "standard output" : shown(given);
}

// Returns false in every case, so a caller can set the error and leave in one statement.
bool OutputFile::fail(const std::string& reason, std::string& error) const {
    error = "cannot write " + name() + ": " + reason;
    return false;
}

bool OutputFile::plan(const std::string& path, std::string& error) {
    given = path;
    op::Place place;
    std::string reason;
    if (!op::locate(path, place, reason)) return fail(reason, error);
    target = place.target;
    descriptor = place.descriptor;
    // Returning here leaves regular false; with a descriptor or exists set, straight() then holds
    // and open never makes a temporary.
    if (descriptor >= 0 || place.device) {
        exists = place.device;
        targetid = place.id;
        return true;
    }
    struct stat st;
    exists = stat(target.c_str(), &st) == 0;
    regular = !exists || S_ISREG(st.st_mode);
    fifo = exists && S_ISFIFO(st.st_mode);
    mode = exists ? st.st_mode & 07777 : 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("it is a directory", error);
    std::size_t slash = target.find_last_of(op::separators);
    // The folder keeps its separator, so folder plus a name is a usable path: "a/b.txt" gives "a/"
    // and "b.txt". With no separator the folder is empty, and npos + 1 wraps to 0, making base the
    // whole target.
    folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    base = target.substr(slash + 1);
    if (base.size() > static_cast<std::size_t>(op::longestname(folder)) ||
        target.size() >= PATH_MAX)
        return fail(std::strerror(ENAMETOOLONG), error);
    // A read-only file is refused, as a shell's '>' would refuse it.
    if (exists && regular && access(target.c_str(), W_OK) != 0)
        return fail(std::strerror(errno), error);
    targetid = fileid(target);
    return true;
}

bool OutputFile::room(unsigned long long& bytes) const {
    if (descriptor < 0 && exists && !regular) return false;
    return op::room(descriptor, folder, bytes);
}

bool OutputFile::checkfolder(std::string& error) const {
    if (descriptor >= 0 || exists) return true;
    if (access(folder.empty() ? "." : folder.c_str(), op::folderaccess) == 0) return true;
    return fail(std::strerror(errno), error);
}

// Keeps the name within 255 bytes: for process 1234 and n 0 the suffix ".1234-0" takes 7, base at
// most 247, the leading dot 1.
std::string OutputFile::temporaryname(int n) const {
    std::string suffix = "." + std::to_string(getpid()) + "-" + std::to_string(n);
    return folder + "." + base.substr(0, 254 - suffix.size()) + suffix;
}

bool OutputFile::open(std::string& error) {
    int fd = -1;
    if (descriptor >= 0) {
        fd = op::duplicate(descriptor);
    } else if (exists && !regular) {
        fd = op::openstraight(target, fifo && inplacewrite, readerless);
        // Success with no stream: the caller must check waiting() and call waitforreader before
        // writing.
        if (readerless) return true;
    } else if (inplacewrite) {
        // Not emptied here: another program's lock must be seen first, and the caller empties it
        // only once it has something to write.
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | O_BINARY,
                    op::newfilemode);
        // O_EXCL makes this certain: the open succeeds only if the file was not there, so discard
        // can never remove an older one.
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST)
            fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_BINARY);
        int refused = fd >= 0 ? op::lockwhole(fd) : 0;
        if (refused) {
            close(fd);
            if (made) unlink(target.c_str());
            made = false;
            // fcntl may report a conflicting lock with either value.
            if (refused == EACCES || refused == EAGAIN) return fail(lockedreason, error);
            return fail(std::strerror(refused), error);
        }
    } else {
        // Replaced only at the end, so whatever would keep it from being replaced is said now,
        // before any work: a recording's lock, another user's file in a sticky folder.
        if (exists && op::lockedelsewhere(target)) return fail(lockedreason, error);
        if (exists && !op::replaceable(target, folder))
            return fail("another user's file in a sticky folder", error);
        std::string reason;
        fd = op::openunnamed(folder, reason);
        // An empty reason with fd still -1 means there are no unnamed temporaries, and the loop
        // below runs.
        if (!reason.empty()) return fail(reason, error);
        // Where there are no unnamed temporaries, a hidden one beside the target.
        for (int n = 0; fd < 0 && n < 100; ++n) {
            temporary = temporaryname(n);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_BINARY,
                        op::newfilemode);
            // Only a name already taken is worth another number.
            if (fd < 0 && errno != EEXIST) break;
        }
        // Otherwise the destructor would remove a file this object did not make.
        if (fd < 0) temporary.clear();
        if (fd >= 0 && exists) op::keepmode(fd, mode);
    }
    if (fd >= 0) file = fdopen(fd, "wb");
    if (file) return true;
    // close may change errno, so the cause is kept first.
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
    // Cleared so that an old errno is not reported; if an earlier write set the stream's error
    // flag, errno may stay 0 and the general text is used.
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
    // finish has already closed an output written straight.
    if (!file) return true;
    // An unnamed temporary gets a hidden name in the folder first: a link never replaces a
    // file, a rename does. The caller holds the signals meanwhile.
    for (int n = 0; temporary.empty() && n < 100; ++n) {
        std::string name = temporaryname(n);
        int refused = op::nameunnamed(fileno(file), name);
        if (refused == 0)
            temporary = name;
        else if (refused != EEXIST)
            return fail(std::strerror(refused), error);
    }
    bool closed = std::fclose(file) == 0;
    // fclose gives up the stream even when it fails, so the destructor must not close it again.
    file = nullptr;
    if (!closed) return fail(std::strerror(errno), error);
    // A program that began recording into the file meanwhile keeps it.
    if (op::lockedelsewhere(target)) return fail(lockedreason, error);
    std::string reason;
    if (!op::replace(temporary, target, reason)) return fail(reason, error);
    // The name is gone after the rename; on failure it stays set, and the destructor removes the
    // file.
    temporary.clear();
    done = true;
    return true;
}
