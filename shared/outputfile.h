#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "shared/fileid.h"

// One of the recorder's outputs, written according to what its path names:
// - "-", or a name of one of this process's descriptors (/dev/stdout, /dev/fd/N): that
//   descriptor, written straight, so `>>` appends and a pipe takes it.
// - a regular file, or nothing yet: an unnamed temporary in its folder, linked into place by
//   commit(), so the file appears whole or not at all and a killed run leaves nothing. An
//   existing file keeps its permission bits. Where the system has no unnamed temporaries
//   (Windows), a hidden named one beside it instead. A file another program has locked (a toy
//   recording into it) is never replaced, and neither is another user's file in a sticky
//   folder.
// - a symbolic link: followed; the link stays and its target is replaced as above.
// - anything else (a device, a FIFO) and, on Windows, device names such as NUL: written
//   straight, as a shell's redirection would.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Works out what the path names and checks what can be checked without writing: the
    // folder, the name's length, a read-only file. False with one line of error text.
    bool plan(const std::string& path, std::string& error);
    const FileId& id() const { return targetid; }
    // Writes a regular file (or a new one) in place rather than through a temporary, so that
    // what was written is there under its name even after a kill: for a live recording. Call
    // after plan. open then takes a lock on such a file, refused while another program holds
    // one, and leaves it as it was until the caller empties it (inplacefile); and a FIFO that
    // nobody reads yet is not waited for (waitforreader).
    void writeinplace() { inplacewrite = true; }
    // Whether the folder takes a new file where the path names none yet, for an output opened
    // well after it was planned. False with one line of error text.
    bool checkfolder(std::string& error) const;
    // The most bytes the output can take: what the disk it fills has free for this user, or
    // the file size limit where that is less; false where that is not known or where it fills
    // no disk (a pipe, a device).
    bool room(unsigned long long& bytes) const;
    // Opens it, making the temporary where there is one; refuses a file that commit() could not
    // replace (locked, or another user's in a sticky folder).
    bool open(std::string& error);
    std::FILE* stream() { return file; }
    // A regular file open() took by its name in place: locked, and not emptied yet.
    bool inplacefile() const { return file && inplacewrite && regular && descriptor < 0; }
    // Whether open() found a FIFO with no reader and left it unopened.
    bool waiting() const { return !file && readerless; }
    // Opens that FIFO, waiting for as long as it takes a reader to come.
    bool waitforreader(std::string& error);
    // Whether open() made the file, which did not exist.
    bool madenew() const { return made; }
    // Closes it, and removes a file that open() made, as if it had never been opened.
    void discard();
    // Whether a write has failed so far.
    bool failed() const { return file && std::ferror(file); }
    // Flushes; an output written straight is closed and then in place.
    bool finish(std::string& error);
    // Links the temporary into place, unless another program locked the file meanwhile;
    // nothing to do for an output written straight.
    bool commit(std::string& error);
    // Whether what was written is complete where the path names.
    bool inplace() const { return done; }
    // The path as a message shows it.
    std::string name() const;

private:
    bool fail(const std::string& reason, std::string& error) const;
    bool straight() const { return descriptor >= 0 || (exists && !regular) || inplacewrite; }
    // A hidden name beside the target, the target's own cut short to fit the folder.
    std::string temporaryname(int n) const;

    std::string given;
    // What is replaced in the end: the path with any symbolic links at its end followed.
    std::string target;
    std::string folder;
    std::string base;
    FileId targetid;
    // The descriptor written straight, for "-" and /dev/fd/N; -1 otherwise.
    int descriptor = -1;
    bool exists = false;
    bool regular = false;
    mode_t mode = 0;
    // A named temporary, where there is one.
    std::string temporary;
    std::FILE* file = nullptr;
    bool done = false;
    bool inplacewrite = false;
    bool fifo = false;
    bool readerless = false;
    // Whether open() made the file, for discard().
    bool made = false;
};
