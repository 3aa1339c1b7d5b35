#pragma once

#include <cstdio>
#include <string>

// One of the recorder's outputs, written according to what its path names:
// - "-": standard output, written straight.
// - a regular file, or nothing yet: a temporary beside it, renamed into place by commit(), so the
//   file appears whole or not at all. An existing file keeps its permission bits, and its owner
//   and group where the process may set them.
// - a symbolic link: followed; the link stays and its target is replaced as above.
// - anything else (a device, a FIFO, /dev/stdout) and, on Windows, device names such as NUL:
//   written straight, with no temporary, as a shell's redirection would.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A temporary never committed is removed again.
    ~OutputFile();

    // Opens the output, making the temporary where there is one, which proves the folder takes
    // new files, and checks that the rename into place will be allowed. False with one line of
    // error text naming the path when any of it fails.
    bool open(const std::string& path, std::string& error);
    std::FILE* stream() { return file; }
    // Flushes and closes; false with error text when anything written was lost.
    bool finish(std::string& error);
    // Renames the temporary into place; nothing to do for an output written straight.
    bool commit(std::string& error);
    // Whether what was written is where the path names: after the run for an output written
    // straight, after commit() for one with a temporary.
    bool inplace() const { return !file && temporary.empty(); }
    // The path as a message shows it.
    std::string name() const;

private:
    std::string given;
    // What is written in the end: the path with any symbolic links at its end followed.
    std::string target;
    // Empty when the output is written straight.
    std::string temporary;
    std::FILE* file = nullptr;
    bool standardoutput = false;
};
