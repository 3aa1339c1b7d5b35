#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "shared/fileid.h"

// Flags one system has and another does without.
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif

// What output files and recordings ask of the system, one file per platform
// (outputplatform_posix.cpp, outputplatform_win32.cpp), chosen by the build. Descriptors are the
// C runtime's; a reason is one clause of error text.
namespace outputplatform {

// The characters that end a folder's part of a path.
extern const char* const separators;
// The permission bits a new file is made with, before the umask.
extern const int newfilemode;
// What access() asks of a folder that is to take a new file.
extern const int folderaccess;

// Where a path leads for writing.
struct Place {
    // The path with any symbolic links at its end followed.
    std::string target;
    // The descriptor written straight: "-", and on POSIX a name of this process's own
    // descriptors (/dev/stdout, /dev/fd/N); -1 otherwise.
    int descriptor = -1;
    // A name that is a device wherever it is (Windows' NUL, CON and the like), written straight.
    bool device = false;
    // What it names, where it is a descriptor or such a device.
    FileId id;
};

// Works out where a path leads. False with the reason where it can lead nowhere writable.
bool locate(const std::string& path, Place& place, std::string& reason);

// The longest name the folder takes.
long longestname(const std::string& folder);

// The most bytes a file in the folder, or written through the descriptor when it is not -1, can
// take: the disk's room for this user, or the file size limit where that is less. False where
// that is not known or where it fills no disk (a pipe).
bool room(int descriptor, const std::string& folder, unsigned long long& bytes);

// A descriptor of its own on one the process was started with ("-", /dev/fd/N), for bytes as
// they are.
int duplicate(int descriptor);

// Opens a file that is not a regular one (a device, a FIFO) for writing straight. With nowait, a
// FIFO that nobody reads yet is not waited for: -1 with readerless set.
int openstraight(const std::string& target, bool nowait, bool& readerless);

// Locks the whole of a file for writing, as a recording does. 0, or the errno of why not; a file
// system without locks takes the file unlocked.
int lockwhole(int fd);

// Whether another program holds a lock on the regular file at path.
bool lockedelsewhere(const std::string& path);

// Whether the file at path in folder may be replaced by this user: in a sticky folder only the
// file's owner or the folder's may.
bool replaceable(const std::string& path, const std::string& folder);

// An unnamed temporary file in the folder, for writing; -1 with reason empty where the system has
// none (the caller then makes a named one), or with the reason where the folder refuses it.
int openunnamed(const std::string& folder, std::string& reason);

// Gives an unnamed temporary the name, so a rename can put it in place. 0, or the errno.
int nameunnamed(int fd, const std::string& name);

// Gives the file the permission bits of the one it will replace.
void keepmode(int fd, mode_t mode);

// Renames from over to, replacing it.
bool replace(const std::string& from, const std::string& to, std::string& reason);

// Where a descriptor of a regular file is, -1 where not known.
long long position(int fd);

// Cuts the file back to size bytes. 0, or the errno.
int cut(int fd, long long size);

}  // namespace outputplatform
