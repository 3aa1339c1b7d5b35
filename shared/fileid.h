#pragma once

#include <sys/types.h>

#include <string>

// What a path names, to tell whether two paths are one file: the file where it exists, else the
// place where it would be made.
struct FileId {
    bool exists = false;
    // A character device such as /dev/null takes two outputs harmlessly.
    bool device = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::string place;

    bool clashes(const FileId& other) const;
};

// The file a path names, links followed; for the pointer file, which must exist. Each platform's
// file (outputplatform_posix.cpp, outputplatform_win32.cpp) says how.
FileId fileid(const std::string& path);
